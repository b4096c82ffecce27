#pragma once
#include <string_view>

// Which graphics protocol a terminal draws, found by asking it, never by its
// name: the kitty graphics query (a 1x1 picture the terminal checks without
// keeping), the number of Sixel colour registers (XTSMGRAPHICS), then the
// primary device attributes, which every terminal answers, so their answer
// ends the wait. A kitty "OK" means the kitty protocol; a 4 among the device
// attributes means Sixel.
namespace pixels {

enum class GraphicsProtocol { None, Sixel, Kitty };

struct GraphicsSupport {
    GraphicsProtocol protocol = GraphicsProtocol::None;
    int colourRegisters = 16;  // Sixel colour registers; a VT340 has 16 unless it says more
    bool answered = false;     // the device attributes came: the answer is complete
};

// The questions, in the order they are sent.
inline constexpr char kGraphicsQuestions[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?1;1;0S\x1b[c";

// What the answers so far say; bytes of anything else in between (keys
// typed meanwhile) are passed over.
GraphicsSupport parseGraphicsAnswers(std::string_view answers);

// Sends the questions to outFd and reads the answers from inFd (a terminal:
// switched to raw mode for the while) until the device attributes come or
// timeoutMs passes. Keys typed meanwhile are lost.
GraphicsSupport probeGraphics(int inFd, int outFd, int timeoutMs);

}  // namespace pixels
