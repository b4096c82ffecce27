#pragma once
#include "core/settings_block.h"

// What leaving the configuration dialog from the editor changes besides the
// settings themselves: a new canvas width, the page store for a new page count
// or with extended memory switched on or off, the current page and the view.
//
// Nothing of a picture is dropped that still fits: pages that exist before and
// after keep their pictures (with their palette, font and view), new pages
// start blank, and a new width keeps the cells that fit in it (80 -> 160
// columns halves the lines). Switching the page store off keeps the picture
// on screen as the single page. Extended memory stays off for a run started
// with "NOXMS".
void applyConfiguration(const Settings& working);
