#pragma once
#include <memory>
#include "platform/host.h"
#include "platform/hosts/terminal_renderer.h"

// The terminal display: the emulated text screen drawn in a real terminal as
// code page 437 glyphs in UTF-8 and 24-bit colour, keys and mouse read from
// it. The terminal is switched to raw mode, the alternate screen and SGR
// mouse reporting for the host's lifetime and put back by shutdown(), at
// exit, on SIGTERM/SIGHUP and every other signal that ends the program (those
// end it in order, see closed(); SIGPIPE is ignored), and on a crash; while
// a paste is typed its progress stands on the last row. After shutdown and
// on suspend (a child program takes the terminal) the emulated screen's rows
// up to the cursor are printed on the normal screen, as they would stay on a
// PC.
//
// Frames are drawn by a renderer (terminal_renderer.h), the cell renderer
// unless another is given: a terminal with fewer rows than the emulated
// screen (at least 24) shows the fixed row (video::fixedRow, the status bar),
// a message row while one is set (video::messageRow) and a window of the
// other rows that follows the text cursor; frames send only the cells that
// changed, move whole rows with the terminal's scroll region, and leave the
// terminal cursor where the emulated one stands. A terminal too small for
// the renderer shows a message and holds the keys back until it is enlarged.
// The renderer's questions to the terminal (which graphics it draws) go out
// at start, which waits for their answers as long as the renderer says;
// answers are taken whenever they come, and the renderer's note about them
// stands on the last row until a key is pressed.
//
// Mouse reports become driver motion: the pointer's cell against the text
// cursor (when the program moved it since the last report) or against the
// last reported cell, in units per cell of the current mode.
//
// Input comes from inFd and output goes to outFd; the terminal size is read
// from outFd (or inFd when outFd is no terminal, e.g. a pipe in tests).
namespace platform {

// mouseReports false: the terminal is asked for no mouse reports at all.
// renderer nullptr: the cell renderer (terminal_cell_renderer.h).
// colours: how colours are sent (host.h); Automatic asks the terminal.
std::unique_ptr<Host> makeTerminalHost(int inFd = 0, int outFd = 1, bool mouseReports = true,
                                       std::unique_ptr<terminal::TerminalRenderer> renderer = nullptr,
                                       ColourChoice colours = ColourChoice::Direct);

}  // namespace platform
