#pragma once
#include <string>
#include <string_view>

// Which graphics protocol a terminal draws, found by asking it, never by its
// name. First the number of Sixel colour registers and the largest Sixel
// picture (XTSMGRAPHICS), then the primary device attributes, which every
// terminal answers, so their answer ends a round of questions: a 4 among
// them means Sixel. A terminal of the VT220's level or later (the first
// attribute 62 or more) parses control strings as such and is asked the
// kitty graphics query next (a 1x1 picture the terminal checks without
// keeping), with the device attributes again to end that round; an "OK"
// means the kitty protocol. An older terminal (rxvt-unicode, screen, the
// Linux console) never gets the kitty query: some print a string they do not
// know as text.
namespace pixels {

enum class GraphicsProtocol { None, Sixel, Kitty };

struct GraphicsSupport {
    GraphicsProtocol protocol = GraphicsProtocol::None;
    int colourRegisters = 16;  // Sixel colour registers; a VT340 has 16 unless it says more
    bool answered = false;     // every answer came: protocol is known
    // The largest Sixel picture the terminal draws, in pixels (xterm draws
    // nothing of a larger one); 0: no limit said.
    int maxWidth = 0, maxHeight = 0;
};

// The questions of the first round, in the order they are sent.
inline constexpr std::string_view kGraphicsQuestions = "\x1b[?1;1;0S\x1b[?2;4;0S\x1b[c";
// The second round, for a terminal of the VT220's level or later.
inline constexpr std::string_view kKittyQuestions = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

// The conversation with the terminal: the answers, taken as they come (any
// bytes between them, keys typed meanwhile, are passed over), and the
// questions they raise.
class GraphicsProbe {
public:
    // known.answered: nothing is asked and known stands.
    explicit GraphicsProbe(const GraphicsSupport& known = {}) : support_(known) {}

    // The questions to send first; none when the support is known.
    std::string_view questions() const { return support_.answered ? std::string_view() : kGraphicsQuestions; }
    // Takes answers; appends to `questions` what is to be asked next. Once
    // every answer came, further bytes change nothing.
    void take(std::string_view answers, std::string& questions);
    const GraphicsSupport& support() const { return support_; }

private:
    GraphicsSupport support_;
    bool sixel_ = false, kitty_ = false;
    bool kittyAsked_ = false;
};

}  // namespace pixels
