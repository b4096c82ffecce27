#pragma once
#include <memory>

#include "platform/hosts/terminal_renderer.h"

// The emulated screen in character cells: text as code page 437 glyphs in
// UTF-8 and 24-bit colour (another font as its nearest standard glyphs),
// mode 13h as half blocks of averaged pixels. A frame sends only the cells
// that changed and moves whole rows with the terminal's scroll region; a
// terminal with fewer rows than the screen shows the kept rows and a window
// of the others that follows the text cursor.
namespace platform::terminal {

std::unique_ptr<TerminalRenderer> makeCellRenderer();

}  // namespace platform::terminal
