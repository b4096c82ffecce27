/*
 * Reads the terminal's answers to the graphics questions and settles which protocol it draws. It
 * scans the input for escape sequences and takes only three kinds: the kitty APC reply, device
 * attributes (ESC [ ? … c) and XTSMGRAPHICS replies (ESC [ ? … S). Keys typed meanwhile are
 * skipped. The first device-attributes answer either sends the kitty round or ends the probe, and
 * the second always ends it. sixel_, kitty_ and kittyAsked_ carry over between calls, but a
 * sequence cut off at the end of one call's input is left unread.
 */
#include "pixels/graphics_probe.h"

#include <vector>

namespace pixels {
namespace {

// The numeric parameters of a control sequence body ("1;2;3"); -1 for an empty one.
std::vector<int> parameters(std::string_view body) {
    // Starts with one empty parameter, so a body without ';' still gives one value and an empty
    // body gives {-1}.
    std::vector<int> values{-1};
    for (const char c : body) {
        if (c == ';') {
            values.push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& v = values.back();
            // Digits build up in decimal ("62" gives 6, then 62); past 100000 further digits are
            // dropped, so a long run cannot overflow int.
            v = v < 0 ? c - '0' : (v > 100000 ? v : v * 10 + (c - '0'));
        } else {
            // Any other byte makes the whole body invalid; the empty result is never taken as
            // device attributes.
            return {};
        }
    }
    return values;
}

// The first attribute of a VT220 (62) and every later level.
constexpr int kVt220 = 62;

}  // namespace

void GraphicsProbe::take(std::string_view in, std::string& questions) {
    // Stops on an ESC in the last byte, since it needs a byte after it, and stops once answered is
    // set, so later bytes change nothing.
    for (std::size_t at = in.find('\x1b'); at != std::string_view::npos && at + 1 < in.size() && !support_.answered;
         at = in.find('\x1b', at + 1)) {
        if (in[at + 1] == '_') {
            // ESC _ G i=31 ; OK ESC \ : the kitty query's answer.
            const std::size_t end = in.find("\x1b\\", at + 2);
            // The APC's terminator has not come yet, so scanning of this input stops.
            if (end == std::string_view::npos) break;
            const std::string_view body = in.substr(at + 2, end - at - 2);
            const std::size_t semicolon = body.find(';');
            // Counts only after the kitty question was sent: a G reply naming i=31 before its
            // first ';', with exactly ";OK" after it, as "Gi=31;OK".
            if (kittyAsked_ && semicolon != std::string_view::npos && body.starts_with('G') &&
                body.find("i=31") < semicolon && body.substr(semicolon) == ";OK")
                kitty_ = true;
            at = end;
            continue;
        }
        // Only ESC [ ? answers are taken; any other escape, such as a typed key, is passed over.
        if (in[at + 1] != '[' || at + 2 >= in.size() || in[at + 2] != '?') continue;
        // ESC [ ? params final
        std::size_t end = at + 3;
        while (end < in.size() && ((in[end] >= '0' && in[end] <= '9') || in[end] == ';')) ++end;
        // No final byte yet: the sequence is cut off, so scanning stops.
        if (end >= in.size()) break;
        const std::vector<int> values = parameters(in.substr(at + 3, end - at - 3));
        if (in[end] == 'c' && !values.empty()) {
            // A 4 anywhere after the first value (the terminal's level) marks Sixel.
            for (std::size_t i = 1; i < values.size(); ++i) sixel_ = sixel_ || values[i] == 4;
            // ESC[?62;4c as the first answer asks the kitty round, whose own trailing
            // device-attributes request brings the second answer that ends the probe. An older
            // level, or any second answer, ends it at once.
            if (!kittyAsked_ && values[0] >= kVt220) {
                kittyAsked_ = true;
                questions += kKittyQuestions;
            } else {
                support_.answered = true;
                support_.protocol =
                    kitty_ ? GraphicsProtocol::Kitty : sixel_ ? GraphicsProtocol::Sixel : GraphicsProtocol::None;
            }
        } else if (in[end] == 'S' && values.size() == 3 && values[0] == 1 && values[1] == 0 && values[2] > 0) {
            // Reply to the colour-register query with status 0; only a positive count replaces the
            // default 16.
            support_.colourRegisters = values[2];
        } else if (in[end] == 'S' && values.size() == 4 && values[0] == 2 && values[1] == 0 && values[2] >= 0 &&
                   values[3] >= 0) {
            // Reply to the size query with status 0: the largest Sixel picture, width then height.
            support_.maxWidth = values[2];
            support_.maxHeight = values[3];
        }
        // Scanning resumes after the final byte.
        at = end;
    }
}

}  // namespace pixels
