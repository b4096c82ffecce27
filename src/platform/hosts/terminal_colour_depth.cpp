/*
 * Maps a packed 0xRRGGBB colour to its nearest entry in xterm's cube and grey ramp or in the 16
 * ANSI colours, both by least squared RGB distance. It also picks a colour depth from the
 * COLORTERM value or from a terminal's answer to the direct-colour question.
 */
#include "platform/hosts/terminal_colour_depth.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace platform::terminal {
namespace {

// Squared distance only, with no root, because callers only compare the results.
int distance(std::uint32_t a, int r, int g, int b) {
    const int dr = static_cast<int>(a >> 16 & 0xFF) - r, dg = static_cast<int>(a >> 8 & 0xFF) - g,
              db = static_cast<int>(a & 0xFF) - b;
    return dr * dr + dg * dg + db * db;
}

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The cube level nearest to a channel's value: 0 to 5.
int nearestLevel(int value) {
    // Ties keep the lower level because the test is a strict <. For example, 115 is 20 from both
    // 95 and 135, so it gets level 1 (95).
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(kCubeLevels[static_cast<std::size_t>(i)] - value) <
            std::abs(kCubeLevels[static_cast<std::size_t>(best)] - value))
            best = i;
    return best;
}

}  // namespace

int nearestCubeColour(std::uint32_t rgb) {
    const int r = nearestLevel(static_cast<int>(rgb >> 16 & 0xFF)), g = nearestLevel(static_cast<int>(rgb >> 8 & 0xFF)),
              b = nearestLevel(static_cast<int>(rgb & 0xFF));
    int best = 16 + 36 * r + 6 * g + b;
    int bestDistance = distance(rgb, kCubeLevels[static_cast<std::size_t>(r)], kCubeLevels[static_cast<std::size_t>(g)],
                                kCubeLevels[static_cast<std::size_t>(b)]);
    // The grey ramp can beat the cube. For 0x808080 the cube gives 102 (level 135, distance 147),
    // but grey 12 is 128 exactly, so the result is 244.
    for (int grey = 0; grey < 24; ++grey) {
        const int level = 8 + 10 * grey;
        const int d = distance(rgb, level, level, level);
        if (d < bestDistance) {
            bestDistance = d;
            best = 232 + grey;
        }
    }
    return best;
}

int nearestAnsiColour(std::uint32_t rgb) {
    // The VGA's 16 colours in ANSI order: black, red, green, brown, blue,
    // magenta, cyan, grey, then the bright ones.
    static constexpr std::uint32_t kAnsi[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                                0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                                0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
    // The first colour always beats the huge start, and a tie keeps the earlier index.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t c = kAnsi[i];
        const int d = distance(rgb, static_cast<int>(c >> 16), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c & 0xFF));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

ColourDepth depthFromColorterm(const char* colorterm) {
    if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ColourDepth::Direct;
    return ColourDepth::Cube256;
}

bool saysDirectColour(std::string_view answer) {
    if (!answer.starts_with("\x1bP1+r")) return false;
    // Drops the five characters ESC P 1 + r, so the answer starts at the hex name.
    answer.remove_prefix(5);
    // The character after the name must be '=', ';' or ESC, so that a longer name with the same
    // start is not taken for it.
    for (const std::string_view name : {std::string_view("524742"), std::string_view("5463")})
        if (answer.starts_with(name) && answer.size() > name.size() &&
            (answer[name.size()] == '=' || answer[name.size()] == ';' || answer[name.size()] == '\x1b'))
            return true;
    return false;
}

}  // namespace platform::terminal
