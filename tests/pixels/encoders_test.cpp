// The Sixel and kitty encoders, decoded again (Sixel by libsixel and by the
// tests' own terminal picture, kitty by the latter), and the graphics probe.
#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pixels/graphics_probe.h"
#include "pixels/kitty_encoder.h"
#include "pixels/sixel_encoder.h"
#include "terminal_picture.h"

namespace {

using pixels::GraphicsProtocol;

// A picture of `colours` colours in runs, stripes and single dots.
std::vector<std::uint32_t> pattern(int width, int height, int colours) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int c = ((x / 5) * 7 + y * 3 + (x == y ? 1 : 0)) % colours;
            p[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint32_t>(c * 0x2F1B07 + 0x030201) & 0xFFFFFF;
        }
    return p;
}

bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 2) return false;
    return true;
}

// Percentages give 101 levels of 256: a colour comes back within 2 levels.
TEST(SixelEncoder, LibsixelDecodesThePicture) {
    struct Case { int width, height, colours; };
    for (const Case c : {Case{1, 1, 1}, Case{13, 7, 5}, Case{72, 16, 16}, Case{40, 13, 200}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<std::uint32_t> picture = pattern(c.width, c.height, c.colours);
        std::string out;
        pixels::encodeSixel({picture.data(), c.width, c.height, static_cast<std::size_t>(c.width)}, 256, "", out);
        unsigned char* indices = nullptr;
        unsigned char* palette = nullptr;
        int width = 0, height = 0, colours = 0;
        ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out.size()), &indices,
                                   &width, &height, &palette, &colours, nullptr),
                  SIXEL_OK);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        for (int i = 0; i < c.width * c.height && width == c.width && height == c.height; ++i) {
            const unsigned char* rgb = palette + 3 * indices[i];
            const std::uint32_t shown = std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
            ASSERT_TRUE(near(shown, picture[static_cast<std::size_t>(i)])) << "pixel " << i;
        }
        std::free(indices);
        std::free(palette);
    }
}

// More colours than the terminal has registers: several pictures over one
// place, each with no more registers and each painting only its own pixels.
TEST(SixelEncoder, ColoursBeyondTheRegistersGoInFurtherPictures) {
    const int width = 50, height = 20;
    const std::vector<std::uint32_t> picture = pattern(width, height, 40);
    std::string out;
    pixels::encodeSixel({picture.data(), width, height, static_cast<std::size_t>(width)}, 16, "\x1b[H", out);
    test_pixels::TerminalPicture terminal(10, 2, 5, 10);
    terminal.feed(out);
    EXPECT_EQ(terminal.pictures, 3);
    EXPECT_EQ(out.find("#16;"), std::string::npos) << "registers 0 to 15 only";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_TRUE(near(terminal.at(x, y), picture[static_cast<std::size_t>(y * width + x)])) << x << "," << y;
}

// Exact 24-bit pixels, in chunks of at most 4096 bytes for a large picture:
// an indexed PNG of up to 256 colours (4 bits a pixel up to 16, lines
// repeated as at a larger scale), 24-bit pixels for more, and for a small
// picture whichever is smaller.
TEST(KittyEncoder, PixelsComeBackExactly) {
    struct Case { int width, height, colours; bool noise; int format; };  // format: f=, 0 either
    for (const Case c : {Case{1, 1, 1, false, 0}, Case{9, 16, 3, false, 0}, Case{37, 48, 16, false, 0},
                         Case{201, 120, 16, false, 100}, Case{160, 120, 200, false, 100}, Case{300, 200, 251, true, 24}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<std::uint32_t> picture = pattern(c.width, c.height, c.colours);
        if (c.noise)
            for (std::size_t i = 0; i < picture.size(); i += 7)
                picture[i] ^= static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
        for (int y = 1; y < c.height; y += 3)  // a line the same as the one above
            std::copy_n(&picture[static_cast<std::size_t>((y - 1) * c.width)], c.width,
                        &picture[static_cast<std::size_t>(y * c.width)]);
        std::string out = "\x1b[2;3H";
        pixels::encodeKitty({picture.data(), c.width, c.height, static_cast<std::size_t>(c.width)}, 7, out);
        if (c.format != 0) {
            EXPECT_NE(out.find("f=" + std::to_string(c.format) + ","), std::string::npos);
        }
        test_pixels::TerminalPicture terminal(40, 20, 10, 20);
        terminal.feed(out);
        EXPECT_EQ(terminal.kittyChunkErrors, 0);
        EXPECT_EQ(terminal.kittyImages, std::set<long>{7});
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(terminal.at(20 + x, 20 + y), picture[static_cast<std::size_t>(y * c.width + x)]) << x << "," << y;
        pixels::deleteKittyImage(7, out);
        terminal.feed(out.substr(out.rfind("\x1b_G")));
        EXPECT_TRUE(terminal.kittyImages.empty());
    }
}

// A terminal as a script: what it answers to each question it knows.
struct ScriptedTerminal {
    const char* name;
    const char* registers;  // to ESC [ ? 1 ; 1 ; 0 S; "" for no answer
    const char* geometry;   // to ESC [ ? 2 ; 4 ; 0 S
    const char* attributes; // to ESC [ c
    const char* kitty;      // to the kitty query
    // What the probe found, and whether the kitty query reached the terminal.
    GraphicsProtocol protocol;
    int registerCount, maxWidth, maxHeight;
    bool kittyAsked;

    // The terminal's answers to the questions, in their order.
    std::string answer(std::string_view questions) const {
        std::string answers;
        const std::pair<std::string_view, const char*> known[] = {
            {"\x1b[?1;1;0S", registers}, {"\x1b[?2;4;0S", geometry}, {"\x1b[c", attributes},
            {"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", kitty}};
        while (!questions.empty()) {
            bool matched = false;
            for (const auto& [question, reply] : known)
                if (questions.starts_with(question)) {
                    answers += reply;
                    questions.remove_prefix(question.size());
                    matched = true;
                }
            if (!matched) questions.remove_prefix(1);
        }
        return answers;
    }
};

// The conversation with scripted terminals: the questions go out round by
// round, the answers tell the protocol, the colour registers and the largest
// Sixel picture; only a terminal of the VT220's level or later is sent the
// kitty query (rxvt-unicode would print it).
TEST(GraphicsProbe, AnswersTellTheProtocolAndTheKittyQueryGoesOnlyWhereItIsSwallowed) {
    using P = GraphicsProtocol;
    const ScriptedTerminal terminals[] = {
        {"xterm -ti vt340", "\x1b[?1;0;1024S", "\x1b[?2;0;1000;1000S", "\x1b[?63;1;2;4;6;9;15;16;22;28c", "",
         P::Sixel, 1024, 1000, 1000, true},
        {"foot", "\x1b[?1;0;1024S", "\x1b[?2;0;10000;10000S", "\x1b[?62;4;22c", "", P::Sixel, 1024, 10000, 10000,
         true},
        {"kitty", "", "", "\x1b[?62;c", "\x1b_Gi=31;OK\x1b\\", P::Kitty, 16, 0, 0, true},
        {"WezTerm", "\x1b[?1;0;256S", "\x1b[?2;0;0;0S", "\x1b[?65;4;6;18;22c", "\x1b_Gi=31;OK\x1b\\", P::Kitty,
         256, 0, 0, true},
        {"no kitty protocol", "", "", "\x1b[?62;22c", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", P::None, 16, 0, 0, true},
        {"rxvt-unicode", "", "", "\x1b[?1;2c", "Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA", P::None, 16, 0, 0, false},
        {"a VT102 with Sixel", "\x1b[?1;3;0S", "\x1b[?2;2;0S", "\x1b[?6;4c", "", P::Sixel, 16, 0, 0, false},
    };
    for (const ScriptedTerminal& t : terminals) {
        SCOPED_TRACE(t.name);
        pixels::GraphicsProbe probe;
        std::string questions(probe.questions()), sent;
        for (int round = 0; round < 4 && !questions.empty(); ++round) {
            sent += questions;
            const std::string answers = t.answer(questions);
            questions.clear();
            probe.take(answers, questions);
        }
        EXPECT_TRUE(questions.empty());
        const pixels::GraphicsSupport& s = probe.support();
        EXPECT_TRUE(s.answered);
        EXPECT_EQ(s.protocol, t.protocol);
        EXPECT_EQ(s.colourRegisters, t.registerCount);
        EXPECT_EQ(s.maxWidth, t.maxWidth);
        EXPECT_EQ(s.maxHeight, t.maxHeight);
        EXPECT_EQ(sent.find("\x1b_G") != std::string::npos, t.kittyAsked) << testing::PrintToString(sent);
    }
    // Nothing answered yet: nothing known; a kitty answer before the
    // query is not the terminal's (typed, or another program's).
    pixels::GraphicsProbe probe;
    std::string questions;
    probe.take("\x1b_Gi=31;OK\x1b\\\x1b[?1;2c", questions);
    EXPECT_EQ(probe.support().protocol, GraphicsProtocol::None);
    EXPECT_TRUE(probe.support().answered);
    EXPECT_EQ(pixels::GraphicsProbe({GraphicsProtocol::Sixel, 16, true}).questions(), "") << "known: nothing asked";
}

}  // namespace
