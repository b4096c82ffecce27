/*
 * Turns true-colour codes into the 16 text colours. applyTrueColour checks the four parameters and
 * asks a TextColourMatcher for the nearest colour in CIE L*a*b*. It writes that colour into the
 * foreground or background bits, then updates ColourCodeBits so the colour codes' bold and blink
 * survive. The matcher keeps the palette's 16 colours in Lab and rebuilds them only when
 * textColourRgb gives new values.
 */
#include "loading/true_colour.h"
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include "console/text_colours.h"

namespace {

// An sRGB level 0-255 as linear light.
double linearLevel(int level) {
    // The table of sRGB-decoded levels is built once, on the first call.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[static_cast<std::size_t>(level & 0xFF)];
}

double labF(double t) {
    constexpr double kDelta = 6.0 / 29.0;
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

Lab toLab(int red, int green, int blue) {
    const double r = linearLevel(red), g = linearLevel(green), b = linearLevel(blue);
    // Linear RGB to XYZ, with x and z divided by the D65 white's X and Z, so white gives L 100, a
    // 0, b 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double squaredDistance(const Lab& p, const Lab& q) {
    return (p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
}

bool isLevel(int v) { return v >= 0 && v <= 255; }

}  // namespace

int TextColourMatcher::nearest(int red, int green, int blue, int count, const std::uint8_t* palette) {
    // The 16 text colours in Lab, worked out again only when the palette changed.
    std::array<std::uint32_t, 16> now{};
    for (int c = 0; c < 16; ++c) now[static_cast<std::size_t>(c)] = textColourRgb(c, palette);
    if (!known_ || now != rgb_) {
        rgb_ = now;
        for (std::size_t c = 0; c < 16; ++c)
            lab_[c] = toLab(static_cast<int>(rgb_[c] >> 16 & 0xFF), static_cast<int>(rgb_[c] >> 8 & 0xFF),
                            static_cast<int>(rgb_[c] & 0xFF));
        known_ = true;
    }
    const Lab wanted = toLab(red, green, blue);
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    // The strict < keeps the lowest number among equally near colours; a count of 8 searches
    // colours 0 to 7 only.
    for (int c = 0; c < count && c < 16; ++c) {
        const double d = squaredDistance(wanted, lab_[static_cast<std::size_t>(c)]);
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

std::uint8_t applyTrueColour(std::uint8_t attribute, const int* values, int count, bool brightBackgrounds,
                             TextColourMatcher& colours, const std::uint8_t* palette, ColourCodeBits& codeBits) {
    if (count != 4 || (values[0] != 0 && values[0] != 1) || !isLevel(values[1]) || !isLevel(values[2]) ||
        !isLevel(values[3]))
        return attribute;
    const int red = values[1], green = values[2], blue = values[3];
    std::uint8_t result;
    // A first value of 1 sets the foreground. Otherwise the background is set, and the 0x8F mask
    // of the 8-colour case keeps blink bit 7 and the foreground.
    if (values[0] == 1)
        result = static_cast<std::uint8_t>((attribute & 0xF0) | colours.nearest(red, green, blue, 16, palette));
    else if (brightBackgrounds)
        result = static_cast<std::uint8_t>((attribute & 0x0F) | colours.nearest(red, green, blue, 16, palette) << 4);
    else
        result = static_cast<std::uint8_t>((attribute & 0x8F) | colours.nearest(red, green, blue, 8, palette) << 4);
    // The colour codes' bold and blink: held from before, else the attribute's.
    const std::uint8_t codes = static_cast<std::uint8_t>((codeBits.values & codeBits.held) | (attribute & ~codeBits.held & 0x88));
    codeBits.held = static_cast<std::uint8_t>((result ^ codes) & 0x88);
    codeBits.values = static_cast<std::uint8_t>(codes & codeBits.held);
    return result;
}
