#pragma once
#include <cstdint>
#include <string_view>

// How many colours a terminal takes, and the nearest it has to a 24-bit one.
namespace platform::terminal {

// Direct: 24-bit colour (SGR 38;2 / 48;2). Cube256: xterm's 256 colours, of
// which only the 6x6x6 cube and the grey ramp are used (their colours are
// the same everywhere; the first 16 are the terminal's own). Ansi16: the 16
// ANSI colours (SGR 30-37, 90-97 and 40-47, 100-107), as terminals and tmux
// without more colours show them.
enum class ColourDepth { Direct, Cube256, Ansi16 };

// The nearest colour of the cube or the grey ramp: its index, 16 to 255.
int nearestCubeColour(std::uint32_t rgb);
// The nearest of the 16 ANSI colours, taken as the VGA draws them (ANSI 3
// is the VGA's brown, 11 its yellow): 0 to 15 in ANSI order.
int nearestAnsiColour(std::uint32_t rgb);

// The depth COLORTERM tells ("truecolor" or "24bit": Direct); Cube256 for
// any other value or none.
ColourDepth depthFromColorterm(const char* colorterm);

// The question whether the terminal takes direct colour: XTGETTCAP for the
// capabilities RGB and Tc, which terminals of 24-bit colour (and tmux set
// up for it) report; one question each, as a terminal may answer none of a
// list once it lacks the first.
inline constexpr char kDirectColourQuestion[] = "\x1bP+q524742\x1b\\\x1bP+q5463\x1b\\";
// True for an answer that the terminal has one of them (DCS 1 + r NAME ST,
// the name in hex, with or without a value).
bool saysDirectColour(std::string_view answer);

}  // namespace platform::terminal
