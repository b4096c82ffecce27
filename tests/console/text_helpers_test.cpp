/*
 * Checks the console text helpers: number formatting and strict parsing, padding and fitting, case
 * change over accented pairs, getting and setting attribute colours in blink and non-blink modes,
 * path splitting, file existence, and shortening long lines that hold a path.
 */
#include <gtest/gtest.h>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "console/text_helpers.h"

TEST(TextHelpers, NumbersAndText) {
    EXPECT_EQ(numberText(0), "0");
    EXPECT_EQ(numberText(-1234), "-1234");
    EXPECT_EQ(numberText(INT32_MAX), "2147483647");

    // textNumber accepts only a whole string of digits with at most one leading sign inside the
    // 32-bit range; any stray character, a space or an overflow gives 0.
    const std::pair<const char*, std::int32_t> numbers[] = {
        {"123", 123}, {"-42", -42}, {"+7", 7}, {"007", 7}, {"", 0}, {"-", 0}, {"12a", 0},
        {" 1", 0}, {"1 ", 0}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"2147483648", 0}, {"99999999999999999999", 0},
    };
    for (const auto& [text, value] : numbers) EXPECT_EQ(textNumber(text), value) << text;

    EXPECT_EQ(hexByte(0x0A), "0A");
    EXPECT_EQ(hexByte(0xFF), "FF");
    EXPECT_EQ(repeatChar('-', 3), "---");
    EXPECT_EQ(repeatChar('-', 0), "");
    EXPECT_EQ(fitText("abcdef", 3), "abc");
    EXPECT_EQ(fitText("ab", 4), "ab  ");
    // padLeft never cuts, so a longer text comes back whole.
    EXPECT_EQ(padLeft("7", 3, ' '), "  7");
    EXPECT_EQ(padLeft("1234", 3, '0'), "1234");
}

// Upper- and lower-casing undo each other over the listed pairs, and a character without a pair
// passes through both unchanged.
TEST(TextHelpers, CaseChangeCoversTheAccentedPairs) {
    const std::string lower = "az\x81\x82\x84\x86\x87\x94\x9b\xa4\x85";
    const std::string upper = "AZ\x9a\x90\x8e\x8f\x80\x99\x9d\xa5\x85";  // 0x85 has no upper-case form
    EXPECT_EQ(upperCase(lower), upper);
    EXPECT_EQ(lowerCase(upper), std::string("az\x81\x82\x84\x86\x87\x94\x9b\xa4\x85"));
    EXPECT_EQ(upperCase("a1[{"), "A1[{");
}

// With blink mode on, bit 7 counts as part of the foreground and adds 16 (0x84 gives 20), and the
// background is bits 4-6 only; with it off, the background is the whole high nibble (0xF4 gives
// 15).
TEST(TextHelpers, Attributes) {
    EXPECT_EQ(foregroundOf(0x9C), 12);
    EXPECT_EQ(foregroundColour(0x84, true), 20);
    EXPECT_EQ(foregroundColour(0x84, false), 4);
    EXPECT_EQ(backgroundColour(0xF4, true), 7);
    EXPECT_EQ(backgroundColour(0xF4, false), 15);

    struct Case { std::uint8_t attr; int value; bool blinkMode; bool background; std::uint8_t expected; };
    // In blink mode, setForeground turns 16-31 into bit 7 plus the low nibble and clears bit 7 for
    // 0-15; outside it only the low nibble changes. setBackground keeps bit 7 in blink mode and
    // writes the full high nibble otherwise.
    const Case cases[] = {
        {128, 20, true, false, 132},   // blinking foreground 4
        {0x8F, 3, true, false, 0x03},  // a plain foreground clears blink
        {0x8F, 3, false, false, 0x83}, // iCE colours: only the low nibble
        {0x87, 3, true, true, 0xB7},   // blink bit kept
        {0x87, 12, false, true, 0xC7}, // bright background
    };
    for (const Case& c : cases) {
        std::uint8_t attr = c.attr;
        if (c.background)
            setBackground(attr, c.value, c.blinkMode);
        else
            setForeground(attr, c.value, c.blinkMode);
        EXPECT_EQ(attr, c.expected) << int(c.attr) << " " << c.value;
    }
}

// Both kinds of separator split paths; directoryPart keeps the trailing separator, and baseName
// cuts at the first dot of the file name, not of the directory.
TEST(TextHelpers, FileNames) {
    EXPECT_EQ(fileNamePart("C:\\ART\\x.ans"), "x.ans");
    EXPECT_EQ(fileNamePart("art/new/x.ans"), "x.ans");
    EXPECT_EQ(fileNamePart("x.ans"), "x.ans");
    EXPECT_EQ(directoryPart("C:\\ART\\x.ans"), "C:\\ART\\");
    EXPECT_EQ(directoryPart("x.ans"), "");
    EXPECT_EQ(baseName("dir.d\\a.b.c"), "a");
    EXPECT_EQ(baseName("noext"), "noext");

    // A directory per process keeps parallel runs apart, and it is removed at the end.
    const auto dir = std::filesystem::temp_directory_path() / ("tessary_helpers_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "art.ans") << "x";
    EXPECT_TRUE(fileExists((dir / "art.ans").string()));
    EXPECT_FALSE(fileExists((dir / "sub").string()));        // directories have no archive attribute
    EXPECT_FALSE(fileExists((dir / "missing.ans").string()));
    std::filesystem::remove_all(dir);
}

// A line about a file that is too long loses the start of its path, never the
// words around it: the reason after ": " stays in view.
TEST(TextHelpers, ALongLineKeepsItsReason) {
    const std::string lead(1, static_cast<char>(kLeadMark));
    // With room 50, the second case keeps "writing into " (13 characters) and the reason (25),
    // leaving 12 cells for the lead mark plus the path's last 11 characters. A line with no path,
    // or whose other words alone exceed the room, comes back unchanged.
    struct Case {
        std::string text;
        std::size_t room;
        std::string expected;
    } cases[] = {
        {"short /a/b: full", 40, "short /a/b: full"},
        {"writing into /very/long/path/tessary: No space left on device", 50,
         "writing into " + lead + "ath/tessary: No space left on device"},
        {"/home/me/a/long/name/here.ans", 12, lead + "me/here.ans"},
        {"no path in this line at all, just words", 10, "no path in this line at all, just words"},
        {"into /p/q: a reason too long for the room", 20, "into /p/q: a reason too long for the room"},
    };
    for (const Case& c : cases) {
        const std::string fitted = fitPathLine(c.text, c.room);
        EXPECT_EQ(fitted, c.expected) << c.text;
    }
    // shortenedPath keeps the last room minus one characters after the lead mark, so a shortened
    // result is exactly room long.
    EXPECT_EQ(shortenedPath("/a/b", 4), "/a/b");
    EXPECT_EQ(shortenedPath("/a/bc", 4), lead + "/bc");
}
