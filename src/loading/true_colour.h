#pragma once
#include <cstdint>
#include "core/canvas.h"

// True-colour codes, as a peer editor writes them into ANSI text:
// ESC[0;R;G;Bt sets the background and ESC[1;R;G;Bt the foreground to the
// colour of 8-bit levels R, G, B. The canvas holds colour numbers, so each
// is read as the nearest of the page's 16 text colours (textColourRgb).

// The number among colours 0..count-1 (count 8 or 16) whose text colour is
// nearest to red, green, blue (0-255) by the CIE76 distance (the straight
// distance in CIE L*a*b*, D65 white); the lowest number of equally near ones.
// The colours are those of palette (the current page's unless another is given).
int nearestTextColour(int red, int green, int blue, int count, const std::uint8_t* palette = activePalette);

// The attribute after a true-colour code with the given parameters: the
// foreground (bits 0-3) becomes the nearest of the 16 colours; the background
// the nearest of the 16 (bits 4-7) when brightBackgrounds, else of the 8
// (bits 4-6, the blink bit kept). Any other parameter list (not four
// values, a first value other than 0 or 1, a level outside 0-255) leaves
// the attribute as it is.
std::uint8_t applyTrueColour(std::uint8_t attribute, const int* values, int count, bool brightBackgrounds,
                             const std::uint8_t* palette = activePalette);
