#pragma once
#include <memory>

#include "pixels/graphics_probe.h"
#include "platform/hosts/terminal_renderer.h"

// The emulated screen pixel for pixel, as the window display draws it,
// through the terminal's graphics protocol (Sixel or kitty): the text screen
// with its own font, palette and cursor (steady: blinking characters show),
// mode 13h doubled to 640x400. The VGA picture is scaled by the largest whole
// factor that fits the terminal's pixels and centred on whole cells; each
// frame sends only the terminal cells whose pixels changed, a run of them in
// a row (or the same run in rows below one another) as one picture. Where the
// terminal's pixels are too few (or its cell size is unknown), and where the
// picture needs no pixels while pixels are not always wanted (the standard
// font in text modes), frames go to the cell renderer instead. A Sixel
// terminal's largest picture (xterm's maxGraphicSize) bounds the scale: a
// smaller one that fits, else cells. Output that
// is no terminal (a pipe) counts as 80x25 cells of 9x16 pixels.
namespace platform::terminal {

enum class PixelUse { WhenNeeded, Always };

// support: what the terminal is known to draw; unless it is answered, the
// renderer asks the terminal (questions(), graphics_probe.h) and shows cells
// until the answers say which protocol to use, whenever they come; the
// session's start waits answerWaitMs for them. With pixels always wanted,
// note() says when no answer came or the terminal draws no graphics.
std::unique_ptr<TerminalRenderer> makePixelRenderer(const pixels::GraphicsSupport& support, PixelUse use,
                                                    int answerWaitMs = 0);

}  // namespace platform::terminal
