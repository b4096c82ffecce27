#include <gtest/gtest.h>
#include "platform/hosts/terminal_input.h"

using namespace platform::terminal;

TEST(TerminalInput, KeySequencesGiveBiosCodes) {
    struct Case { const char* bytes; std::uint16_t code; };
    const Case cases[] = {
        // text, Shift, Ctrl, code page 437
        {"a", 0x1E61}, {"A", 0x1E41}, {"1", 0x0231}, {"!", 0x0221}, {" ", 0x3920},
        {"/", 0x352F}, {"?", 0x353F}, {"`", 0x2960}, {"\\", 0x2B5C},
        {"\x01", 0x1E01}, {"\x18", 0x2D18}, {"\x19", 0x1519}, {"\x0b", 0x250B},
        {"\x1c", 0x2B1C}, {"\x1f", 0x0C1F}, {"\x1b[105;5u", 0x1709}, {"\x1b[27;5;105~", 0x1709},
        {"\xc3\xa9", 0x0082}, {"\xe2\x96\x91", 0x00B0}, {"\xc2\xa3", 0x009C},
        // editing keys
        {"\r", 0x1C0D}, {"\x1b", 0x011B}, {"\x7f", 0x0E08}, {"\x08", 0x0E08}, {"\t", 0x0F09},
        {"\x1b[Z", 0x0F00}, {"\x1b[27u", 0x011B}, {"\x1b[13;5u", 0x1C0A},
        // grey cursor block, plain and with Ctrl and Alt
        {"\x1b[A", 0x48E0}, {"\x1bOB", 0x50E0}, {"\x1b[D", 0x4BE0}, {"\x1b[C", 0x4DE0},
        {"\x1b[H", 0x47E0}, {"\x1b[F", 0x4FE0}, {"\x1b[1~", 0x47E0}, {"\x1b[4~", 0x4FE0},
        {"\x1b[5~", 0x49E0}, {"\x1b[6~", 0x51E0}, {"\x1b[2~", 0x52E0}, {"\x1b[3~", 0x53E0},
        {"\x1b[1;2A", 0x48E0},
        {"\x1b[1;5D", 0x73E0}, {"\x1b[1;5C", 0x74E0}, {"\x1b[1;5A", 0x8DE0}, {"\x1b[1;5B", 0x91E0},
        {"\x1b[1;5H", 0x77E0}, {"\x1b[1;5F", 0x75E0}, {"\x1b[5;5~", 0x84E0}, {"\x1b[6;5~", 0x76E0},
        {"\x1b[1;3D", 0x9B00}, {"\x1b[1;3C", 0x9D00}, {"\x1b[1;3A", 0x9800}, {"\x1b[1;3B", 0xA000},
        {"\x1b[1;3H", 0x9700}, {"\x1b[1;3F", 0x9F00}, {"\x1b[5;3~", 0x9900}, {"\x1b[6;3~", 0xA100},
        {"\x1b\x1b[A", 0x9800},
        // function keys
        {"\x1bOP", 0x3B00}, {"\x1bOS", 0x3E00}, {"\x1b[15~", 0x3F00}, {"\x1b[21~", 0x4400},
        {"\x1b[23~", 0x8500}, {"\x1b[24~", 0x8600}, {"\x1b[11~", 0x3B00}, {"\x1b[[A", 0x3B00},
        {"\x1b[[E", 0x3F00}, {"\x1b[1;2P", 0x5400}, {"\x1b[1;5P", 0x5E00}, {"\x1b[1;3P", 0x6800},
        {"\x1b[21;5~", 0x6700}, {"\x1b[21;3~", 0x7100}, {"\x1b[15;2~", 0x5800}, {"\x1b[24;3~", 0x8C00},
        // Alt as ESC prefix
        {"\x1bx", 0x2D00}, {"\x1bX", 0x2D00}, {"\x1b" "a", 0x1E00}, {"\x1bs", 0x1F00},
        {"\x1b" "1", 0x7800}, {"\x1b" "9", 0x8000}, {"\x1b" "0", 0x8100}, {"\x1b-", 0x8200},
        {"\x1b=", 0x8300}, {"\x1b.", 0x3400}, {"\x1b/", 0x3500}, {"\x1b[120;3u", 0x2D00},
        {"\x1b\x1b", 0x0100}, {"\x1b\r", 0x7200},
        // numeric pad in application mode and from the kitty keyboard protocol
        {"\x1bOk", 0x4E2B}, {"\x1bOm", 0x4A2D}, {"\x1bOj", 0x372A}, {"\x1bOo", 0xE02F},
        {"\x1bOp", 0x5230}, {"\x1b[57413u", 0x4E2B}, {"\x1b[57413;5u", 0x9000},
        {"\x1b[57412;5u", 0x8E00}, {"\x1b[57414u", 0xE00D}, {"\x1b[57417u", 0x4B00},
        {"\x1b[57419;5u", 0x8D00}, {"\x1b[57361;5u", 0x7200},
        // Shift with a key in the kitty and modifyOtherKeys forms: the shifted character
        {"\x1b[97;2u", 0x1E41}, {"\x1b[49;2u", 0x0221}, {"\x1b[27;2;105~", 0x1749},
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> got = decodeKeys(c.bytes);
        ASSERT_EQ(got.size(), 1u) << testing::PrintToString(c.bytes);
        EXPECT_EQ(got[0], c.code) << testing::PrintToString(c.bytes) << " gave " << std::hex << got[0];
    }
}

TEST(TerminalInput, KeysWithoutPcCodesAreDropped) {
    for (const char* bytes : {"\x1b[1;5q", "\x1b[57;5u", "\xe2\x82\xac", "\x1b[25~"})
        EXPECT_TRUE(decodeKeys(bytes).empty()) << testing::PrintToString(bytes);
}

TEST(TerminalInput, ShiftFlagsAndScanCodesForTheRawHook) {
    InputDecoder d;
    d.push("\x1bv\x1b[1;5A");
    auto alt = d.next();
    auto ctrl = d.next();
    ASSERT_TRUE(alt && ctrl);
    EXPECT_EQ(alt->key, (BiosKey{0x2F, 0x2F00, 0x08}));
    EXPECT_EQ(ctrl->key, (BiosKey{0x48, 0x8DE0, 0x04}));
    // Alt+Enter is Ctrl+PrtSc, make code and all; only the flags say Alt.
    d.push("\x1b\r");
    d.flush();
    auto prtsc = d.next();
    ASSERT_TRUE(prtsc);
    EXPECT_EQ(prtsc->key, (BiosKey{0x37, 0x7200, 0x08}));
}

TEST(TerminalInput, SequencesSplitAcrossReads) {
    InputDecoder d;
    std::string all = "\x1b[1;5C\x1b[<0;5;7M\x1bx\xc3\xa9";
    for (char c : all) d.push(std::string(1, c));
    std::vector<InputEvent> events;
    while (auto e = d.next()) events.push_back(*e);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].key.code, 0x74E0);
    EXPECT_EQ(events[1].kind, InputEvent::Kind::Mouse);
    EXPECT_EQ(events[1].column, 4);
    EXPECT_EQ(events[2].key.code, 0x2D00);
    EXPECT_EQ(events[3].key.code, 0x0082);

    // A lone ESC is the Esc key only once the terminal has paused.
    d.push("\x1b");
    EXPECT_FALSE(d.next());
    EXPECT_TRUE(d.waiting());
    d.flush();
    auto esc = d.next();
    ASSERT_TRUE(esc);
    EXPECT_EQ(esc->key.code, 0x011B);
    EXPECT_FALSE(d.waiting());
}

TEST(TerminalInput, SgrMouseReports) {
    struct Step { const char* bytes; int column, row; std::uint16_t buttons; };
    const Step steps[] = {
        {"\x1b[<35;10;5M", 9, 4, 0},       // motion, no button
        {"\x1b[<0;10;5M", 9, 4, 1},        // left press
        {"\x1b[<32;120;60M", 119, 59, 1},  // drag beyond an 80x25 screen
        {"\x1b[<2;3;4M", 2, 3, 3},         // right press while left held
        {"\x1b[<0;3;4m", 2, 3, 2},         // left release
        {"\x1b[<1;1;1M", 0, 0, 6},         // middle press
        {"\x1b[<64;1;1M", 0, 0, 6},        // wheel: buttons unchanged
        {"\x1b[<35;2;2M", 1, 1, 0},        // motion without buttons clears them
    };
    InputDecoder d;
    for (const Step& s : steps) {
        d.push(s.bytes);
        auto e = d.next();
        ASSERT_TRUE(e) << testing::PrintToString(s.bytes);
        EXPECT_EQ(e->kind, InputEvent::Kind::Mouse);
        EXPECT_EQ(e->column, s.column) << testing::PrintToString(s.bytes);
        EXPECT_EQ(e->row, s.row) << testing::PrintToString(s.bytes);
        EXPECT_EQ(e->buttons, s.buttons) << testing::PrintToString(s.bytes);
        EXPECT_FALSE(d.next());
    }
    for (const char* bad : {"", "1;2", "1;2;3;4", "a;1;1", "0;0;1", ";1;1", "0;99999999;1"})
        EXPECT_FALSE(parseSgrMouse(bad, 'M')) << bad;
    EXPECT_FALSE(parseSgrMouse("0;1;1", 'x'));
    auto r = parseSgrMouse("0;1;1", 'm');
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->release);
}

// The answers to the pixel-mouse questions become events of their own; an
// answer about another mode or a malformed one is dropped like any other
// sequence, and the key after it still decodes.
TEST(TerminalInput, PixelMouseAnswers) {
    struct Case { const char* bytes; bool event; InputEvent::Kind kind; int column, row; };
    const Case cases[] = {
        {"\x1b[?1016;2$y", true, InputEvent::Kind::PixelMouseMode, 2, 0},
        {"\x1b[?1016;0$y", true, InputEvent::Kind::PixelMouseMode, 0, 0},
        {"\x1b[6;16;8t", true, InputEvent::Kind::CellSize, 8, 16},
        {"\x1b[?1006;1$y", false, {}, 0, 0},
        {"\x1b[?1016;$y", false, {}, 0, 0},
        {"\x1b[?1016;1;2$y", false, {}, 0, 0},
        {"\x1b[6;16t", false, {}, 0, 0},
        {"\x1b[6;16;8;1t", false, {}, 0, 0},
        {"\x1b[6;1:6;8t", false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        InputDecoder d;
        d.push(std::string(c.bytes) + "x");
        d.flush();
        if (c.event) {
            auto e = d.next();
            ASSERT_TRUE(e) << testing::PrintToString(c.bytes);
            EXPECT_EQ(e->kind, c.kind) << testing::PrintToString(c.bytes);
            EXPECT_EQ(e->column, c.column) << testing::PrintToString(c.bytes);
            EXPECT_EQ(e->row, c.row) << testing::PrintToString(c.bytes);
        }
        auto key = d.next();
        ASSERT_TRUE(key) << testing::PrintToString(c.bytes);
        EXPECT_EQ(key->kind, InputEvent::Kind::Key) << testing::PrintToString(c.bytes);
        EXPECT_EQ(key->key.code & 0xFF, 'x') << testing::PrintToString(c.bytes);
        EXPECT_FALSE(d.next());
    }
}

// The terminal's answers about its graphics are taken out whole, in order,
// however the reads cut them, with keys between them still typed; other
// strings and sequences, and a string too long for an answer, give none.
TEST(TerminalInput, GraphicsAnswersAreTakenWhole) {
    const std::string da = "\x1b[?62;4c", registers = "\x1b[?1;0;1024S", geometry = "\x1b[?2;0;1000;1000S",
                      kitty = "\x1b_Gi=31;OK\x1b\\";
    const std::string stream = "a" + registers + geometry + "b" + da + kitty + "\x1b_Gi=7;" +
                               std::string(200, 'A') + "\x1b\\\x1bPq#0\x1b\\\x1b_Xi=31;OK\x1b\\\x1b[?1016;2$y" +
                               "\x1b[?5n" + "c";
    for (const std::size_t cut : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        SCOPED_TRACE(cut);
        InputDecoder d;
        std::vector<std::string> answers;
        for (std::size_t at = 0; at < stream.size(); at += cut) {
            d.push(std::string_view(stream).substr(at, cut));
            for (std::string& a : d.takeAnswers()) answers.push_back(std::move(a));
        }
        d.flush();
        EXPECT_EQ(answers, (std::vector<std::string>{registers, geometry, da, kitty}));
        std::string typed;
        while (auto e = d.next())
            if (e->kind == InputEvent::Kind::Key) typed += static_cast<char>(e->key.code & 0xFF);
        EXPECT_EQ(typed, "abc");
    }
}

TEST(TerminalInput, MalformedSequencesAreDroppedWhole) {
    // Control sequences with intermediate bytes, private markers, 8-bit
    // introducers and overlong parameters: no key (and no crash), and the
    // key after them still decodes.
    const char* cases[] = {
        "\x1b[ A", "\x1b[-P", "\x9b,C", "\x9b A", "\x1b[1 q", "\x1b[5 ~", "\x1b[?A", "\x1b[>A",
        "\x1b[=5~", "\x1b[?1;2R", "\x1b[1;2$y", "\x1bO A", "\x8f A", "\x1b[!p",
        "\x1b[99999999999999999999A", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1A",
        "\x1b[1;2M", "\x1b[201~", "\xc3", "\xff", "\xed\xa0\x80", "\x1b[1\x01",
    };
    for (const char* bytes : cases) {
        std::string all = std::string(bytes) + "x";
        std::vector<std::uint16_t> got = decodeKeys(all);
        ASSERT_FALSE(got.empty()) << testing::PrintToString(bytes);
        EXPECT_EQ(got.back(), 0x2D78) << testing::PrintToString(bytes);
    }
    // 8-bit introducers of well-formed keys decode like their 7-bit forms.
    EXPECT_EQ(decodeKeys("\x9b" "A"), std::vector<std::uint16_t>{0x48E0});
}

TEST(TerminalInput, BracketedPasteIsTypedText) {
    InputDecoder d;
    // U+266A and U+25D8 are the glyphs 13 and 8; the ESC of ESC[2J and the
    // pipe code stay text; CR LF is one Enter. Split mid-character and
    // mid-mark.
    std::string paste = "\x1b[200~\xe2\x99\xaa\xe2\x97\x98|07\x1b[2J\r\n\x1b[<0;1;1M\x1b[201~a";
    for (std::size_t i = 0; i < paste.size(); i += 3) d.push(paste.substr(i, 3));
    std::vector<std::uint16_t> codes;
    while (auto e = d.next()) {
        ASSERT_EQ(e->kind, InputEvent::Kind::Key);
        codes.push_back(e->key.code);
    }
    const std::vector<std::uint16_t> expected = {
        0x000D, 0x0008, 0x2B7C, 0x0B30, 0x0837, 0x001B, 0x1A5B, 0x0332, 0x244A, 0x1C0D,
        0x001B, 0x1A5B, 0x333C, 0x0B30, 0x273B, 0x0231, 0x273B, 0x0231, 0x324D, 0x1E61};
    EXPECT_EQ(codes, expected);
    EXPECT_FALSE(d.pasting());

    // A paste whose end mark never comes is ended by the terminal host.
    d.push("\x1b[200~ab\x1b[20");
    EXPECT_TRUE(d.pasting());
    EXPECT_FALSE(d.waiting());
    d.endPaste();
    codes.clear();
    while (auto e = d.next()) codes.push_back(e->key.code);
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x001B, 0x1A5B, 0x0332, 0x0B30}));
}

namespace {

// Keys of a stream decoded whole, and again fed a byte at a time (each
// sequence split across reads at every place); flushed at the end.
std::vector<std::uint16_t> keysOf(std::string_view bytes, bool byteByByte) {
    InputDecoder d;
    if (byteByByte)
        for (char c : bytes) d.push(std::string_view(&c, 1));
    else
        d.push(bytes);
    d.flush();
    std::vector<std::uint16_t> codes;
    while (auto e = d.next())
        if (e->kind == InputEvent::Kind::Key) codes.push_back(e->key.code);
    return codes;
}

}  // namespace

// Control sequences and strings that are no keys are consumed whole, however
// they are formed or split, and nothing of them is typed; what follows them
// decodes as typed. Alt with a key still comes as ESC and the key.
TEST(TerminalInput, TerminalInputStreamsGiveOnlyTheTypedKeys) {
    constexpr std::uint16_t x = 0x2D78, up = 0x48E0;
    std::string longCsi = "\x1b[";
    for (int i = 0; i < 40; ++i) longCsi += "1;";
    struct Case { std::string bytes; std::vector<std::uint16_t> keys; };
    const Case cases[] = {
        {longCsi + "Ax", {x}},                          // longer than any key sequence
        {longCsi + "\x1b[A", {up}},                     // ... broken off by the next sequence
        {"\x1b]0;title\x07x", {x}},                     // OSC with BEL
        {"\x1b]0;title\x1b\\x", {x}},                   // ... with ST
        {"\x1b]0;ti\xc5\x9ctle\x07x", {x}},             // ... UTF-8 inside
        {"\x9d" "0;title\x9cx", {x}},                   // 8-bit OSC and ST
        {"\x1b]0;title\x18x", {x}},                     // cancelled by CAN
        {"\x1b]0;title\x1b[A", {up}},                   // cut off by another sequence
        {"\x1bP1$r0m\x1b\\x", {x}},                     // DCS
        {"\x1bPq#0;2;0;0;0#0~~@@\x1b\\x", {x}},         // DCS with sixel data
        {"\x90q\x9cx", {x}},                            // 8-bit DCS
        {"\x1bXsos\x1b\\x", {x}}, {"\x1b^pm\x1b\\x", {x}}, {"\x1b_Gapc=1\x1b\\x", {x}},
        {"\x1b[1$2qx", {x}},                            // parameter after an intermediate
        {"\x1b[<35;-1;5Mx", {x}},                       // mouse report with a sign
        {"\x1b[ 1;2Ax", {x}},                           // intermediate before the parameters
        {"\x1b[[\x1b[A", {up}},                         // the Linux console's ESC [ [ cut off
        {"\x1b[[Ax", {0x3B00, x}},                      // ... and whole (F1)
        {"\x1b[M\x1b[A", {up}},                         // X10 mouse report cut off
        {"\x1bP", {0x1900}}, {"\x1b]", {0x1B00}},       // Alt+P and Alt+] on their own
        {"\x1b\x1b\x1bx", {0x0100, 0x2D00}},            // ESC ESC is Alt+Esc, then Alt+X
        {"\x1b\x1bP1$r0m\x1b\\x", {0x011B, x}},        // Esc, then a DCS
    };
    for (const Case& c : cases)
        for (bool split : {false, true})
            EXPECT_EQ(keysOf(c.bytes, split), c.keys) << testing::PrintToString(c.bytes) << (split ? " split" : "");
}

// A flood of ESC bytes is framed without recursion: it ends, and the key
// after it arrives.
TEST(TerminalInput, AFloodOfEscapesEnds) {
    const std::string flood = std::string(35000, '\x1b') + "x";
    std::vector<std::uint16_t> keys = keysOf(flood, false);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), 0x2D78);
    EXPECT_EQ(keys.size(), 17501u);  // Alt+Esc pairs, and the x after a last lone ESC
}

// A paste is held as its bytes and typed key by key as they are taken; an
// Esc after it stops what is left of it.
TEST(TerminalInput, EscStopsAPasteBeingTyped) {
    InputDecoder d;
    d.push("\x1b[200~" + std::string(1000, 'a') + "\x1b[201~");
    EXPECT_EQ(d.pasteSize(), 1000u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.next()->key.code, 0x1E61);
    EXPECT_EQ(d.pasteLeft(), 990u);
    d.push("\x1b");
    d.flush();
    EXPECT_FALSE(d.next()) << "neither the paste's rest nor the Esc";
    EXPECT_EQ(d.pasteLeft(), 0u);
    d.push("\x1b");
    d.flush();
    EXPECT_EQ(d.next()->key.code, 0x011B) << "the next Esc is a key again";
}
