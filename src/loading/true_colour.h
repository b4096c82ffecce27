#pragma once
#include <array>
#include <cstdint>
#include "core/canvas.h"

// True-colour codes, as a peer editor writes them into ANSI text:
// ESC[0;R;G;Bt sets the background and ESC[1;R;G;Bt the foreground to the
// colour of 8-bit levels R, G, B. The canvas holds colour numbers, so each
// is read as the nearest of the page's 16 text colours (textColourRgb).

// A colour in CIE L*a*b* (D65 white), where the straight distance (CIE76)
// follows how far apart colours look far better than in RGB.
struct Lab {
    double l = 0, a = 0, b = 0;
};

// Finds the nearest text colours, keeping the 16 in Lab from one call to
// the next while the palette stays the same (a picture's codes all meet the
// same palette): one per load.
class TextColourMatcher {
public:
    // The number among colours 0..count-1 (count 8 or 16) whose text colour
    // is nearest to red, green, blue (0-255) by the CIE76 distance (the
    // straight distance in CIE L*a*b*, D65 white); the lowest number of
    // equally near ones. The colours are those of palette.
    int nearest(int red, int green, int blue, int count, const std::uint8_t* palette);

private:
    std::array<std::uint32_t, 16> rgb_{};
    std::array<Lab, 16> lab_{};
    bool known_ = false;
};

// A true-colour code chooses a colour and nothing else: the bold and blink
// states of the colour codes (ESC[1m, ESC[5m, ESC[0m) stay as they were,
// though the attribute's bold bit (3) is then part of a foreground of the 16
// and its blink bit (7) part of a background of the 16. This holds the
// colour codes' own value of those bits where the attribute differs from it,
// until a colour code replaces that colour or sets the bit.
struct ColourCodeBits {
    std::uint8_t held = 0;   // bits 3 and 7 where the attribute holds a chosen colour's bit
    std::uint8_t values = 0; // the colour codes' value of the held bits
};

// The attribute after a true-colour code with the given parameters: the
// foreground (bits 0-3) becomes the nearest of the 16 colours; the background
// the nearest of the 16 (bits 4-7) when brightBackgrounds, else of the 8
// (bits 4-6, the blink bit kept). Any other parameter list (not four
// values, a first value other than 0 or 1, a level outside 0-255) leaves
// the attribute as it is. The colour codes' own bits 3 and 7 go to codeBits
// where the new attribute holds another value.
// The colours are those of palette, matched by colours.
std::uint8_t applyTrueColour(std::uint8_t attribute, const int* values, int count, bool brightBackgrounds,
                             TextColourMatcher& colours, const std::uint8_t* palette, ColourCodeBits& codeBits);
