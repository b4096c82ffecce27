/*
 * Checks the code page 437 conversions: single codes to Unicode glyphs and UTF-8, typed Unicode
 * back to codes, code points to UTF-8, and whole strings in both directions. Each test loops over
 * a table of cases and streams the input into the failure message so a failing row can be found.
 * Together, DisplayGlyphs and EveryCodeHasItsOwnPrintableGlyph require the 256 codes to
 * round-trip: each nonzero code has a distinct glyph that fromUnicode maps back to that code.
 */
#include <gtest/gtest.h>
#include <set>
#include "platform/cp437.h"

using namespace platform;

TEST(Cp437, DisplayGlyphs) {
    // Each row checks that toUnicode and utf8 agree on one code; the control codes listed here map
    // to pictures rather than to control characters.
    struct Case { std::uint8_t code; char32_t glyph; const char* utf8; };
    const Case cases[] = {
        {0x00, U' ', " "},        {0x01, U'☺', "☺"},       {0x02, U'☻', "☻"},
        {0x07, U'•', "•"},        {0x0A, U'◙', "◙"},       {0x0D, U'♪', "♪"},
        {0x1B, U'←', "←"},        {0x1F, U'▼', "▼"},       {' ', U' ', " "},
        {'A', U'A', "A"},         {'~', U'~', "~"},        {0x7F, U'⌂', "⌂"},
        {0x80, U'Ç', "Ç"},        {0x82, U'é', "é"},       {0x9E, U'₧', "₧"},
        {0xB0, U'░', "░"},        {0xC4, U'─', "─"},       {0xDB, U'█', "█"},
        {0xDF, U'▀', "▀"},        {0xE1, U'ß', "ß"},       {0xE6, U'µ', "µ"},
        {0xFE, U'■', "■"},        {0xFF, U'\u00A0', "\u00A0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437::toUnicode(c.code), c.glyph) << int(c.code);
        EXPECT_EQ(cp437::utf8(c.code), c.utf8) << int(c.code);
    }
}

TEST(Cp437, EveryCodeHasItsOwnPrintableGlyph) {
    std::set<char32_t> seen;
    // Every output byte must be 32 or more, and the first must not be 0x7F, so no code can send a
    // C0 control or DEL to the terminal; multi-byte UTF-8 passes because all its bytes are 0x80 or
    // above.
    for (int code = 0; code < 256; ++code) {
        std::string_view s = cp437::utf8(static_cast<std::uint8_t>(code));
        ASSERT_FALSE(s.empty());
        for (unsigned char b : s) EXPECT_GE(b, 32) << code;
        EXPECT_NE(static_cast<unsigned char>(s[0]), 0x7F) << code;
        if (code == 0) continue;  // shows as a blank, like 32
        char32_t glyph = cp437::toUnicode(static_cast<std::uint8_t>(code));
        // insert returns false in .second for a glyph already seen, so two codes sharing one glyph
        // fail here; the next line then requires fromUnicode to give back this very code.
        EXPECT_TRUE(seen.insert(glyph).second) << code;
        EXPECT_EQ(cp437::fromUnicode(glyph), code);
    }
}

TEST(Cp437, TypedCharacters) {
    struct Case { char32_t in; int code; };  // -1: not in code page 437
    const Case cases[] = {
        {U' ', 32},   {U'a', 'a'},   {U'~', '~'},   {U'é', 0x82},  {U'Ñ', 0xA5},
        {U'β', 0xE1}, {U'μ', 0xE6},  {U'Ω', 0xEA},  {0x2126, 0xEA},  {U'░', 0xB0},
        {U'☺', 1},    {U'⌂', 0x7F},  {U'\u00A0', 0xFF},
        {U'€', -1},   {U'õ', -1},    {U'日', -1},    {U'😀', -1},   {U'\uFFFD', -1},
    };
    for (const Case& c : cases) {
        auto got = cp437::fromUnicode(c.in);
        // got is a std::optional, so an absent result is checked with has_value and a present one
        // by comparing whole optionals; the code point prints in hex on failure.
        if (c.code < 0) EXPECT_FALSE(got.has_value()) << std::hex << std::uint32_t(c.in);
        else EXPECT_EQ(got, std::optional<std::uint8_t>(c.code)) << std::hex << std::uint32_t(c.in);
    }
}

TEST(Cp437, EncodeUtf8) {
    struct Case { char32_t in; std::string out; };
    // A surrogate (0xD800) and a value past the Unicode range (0x110000) both encode as the same
    // three-byte sequence instead of failing.
    const Case cases[] = {
        {U'A', "A"}, {0xE9, "\xC3\xA9"}, {0x2591, "\xE2\x96\x91"},
        {0x1F600, "\xF0\x9F\x98\x80"}, {0xD800, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        // Four bytes is the longest UTF-8 sequence; encodeUtf8 returns how many it wrote, and only
        // that many are compared.
        char buf[4];
        std::size_t n = cp437::encodeUtf8(c.in, buf);
        EXPECT_EQ(std::string(buf, n), c.out) << std::hex << std::uint32_t(c.in);
    }
}

TEST(Cp437, VisibleTextShowsControlBytesAsGlyphs) {
    struct Case { std::string_view bytes; std::string shown; };
    // Valid UTF-8 passes through unchanged, while control bytes become their code page glyphs, as
    // in DisplayGlyphs. Both a lone 0x9B and the well-formed two-byte UTF-8 form of a C1 control
    // are shown byte by byte as glyphs, and so is a truncated lead byte.
    const Case cases[] = {
        {"plain name.ans", "plain name.ans"},
        {"caf\xc3\xa9 \xe2\x96\x91", "caf\xc3\xa9 \xe2\x96\x91"},        // UTF-8 stays
        {"\x1b]0;PWNED\x07", "\xe2\x86\x90]0;PWNED\xe2\x80\xa2"},        // ESC, BEL
        {"a\x7f" "b\x0a", "a\xe2\x8c\x82" "b\xe2\x97\x99"},              // DEL, line feed
        {"\x9b" "2J", "\xc2\xa2" "2J"},                                  // a lone 8-bit CSI
        {"\xc2\x9b" "2J", "\xe2\x94\xac\xc2\xa2" "2J"},                  // C1 CSI in UTF-8
        {"\xc3", "\xe2\x94\x9c"},                                        // cut off
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::visibleText(c.bytes), c.shown) << testing::PrintToString(c.bytes);
}

// File names as Linux keeps them, shown in code page 437: what it has as its
// code, the rest (control characters, missing letters, broken bytes) as the
// stand-in, one cell per character.
TEST(Cp437, Utf8TextAsCodes) {
    struct Case { std::string_view utf8; std::string_view codes; };
    const Case cases[] = {
        {"plain.ans", "plain.ans"},
        {"caf\xC3\xA9.ans", "caf\x82.ans"},           // é
        {"\xC3\xBC \xC2\xA3", "\x81 \x9C"},         // ü £
        {"\xE6\x97\xA5.ans", "?.ans"},               // a letter CP437 lacks
        {"a\xFF" "b", "a?b"},                           // not UTF-8
        {"\xC3", "?"},                                 // cut short
        {"\xC0\xAF", "??"},                           // over-long "/"
        {"\xED\xA0\x80", "???"},                     // a surrogate
        {"tab\there", "tab?here"},
        {"\xE2\x96\x91", "\xB0"},                     // ░
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::fromUtf8(c.utf8, '?'), c.codes) << c.utf8;
}
