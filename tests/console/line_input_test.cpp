/*
 * Feeds scripted keys to lineInput through the emulated keyboard and checks the returned text, and
 * in one test the drawn field and cursor. Each case pairs a LineInputRequest, built by field at
 * column 5 row 2, with keys that end in Enter or Escape. The buffer is flushed before each case so
 * no key carries over. charKey uses one scan code for every character.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "console/line_input.h"
#include "console_fixture.h"

namespace {

// Home and End use character 0, while Left and Delete use the 0xE0 form, so both extended forms
// are exercised.
constexpr std::uint16_t kHome = 0x4700, kLeft = 0x4BE0, kEnd = 0x4F00, kInsert = 0x5200, kDelete = 0x53E0,
                        kBackspace = 0x0E08, kEnter = 0x1C0D, kEscape = 0x011B;

std::uint16_t charKey(char c) { return static_cast<std::uint16_t>(0x1E00 | static_cast<std::uint8_t>(c)); }

struct LineCase {
    const char* name;
    LineInputRequest request;
    std::vector<std::uint16_t> keys;
    std::string expected;
};

LineInputRequest field(std::uint8_t maxLength, InsertPolicy insertPolicy, std::string initial = "") {
    LineInputRequest request;
    request.maxLength = maxLength;
    request.insertPolicy = insertPolicy;
    request.column = 5;
    request.row = 2;
    request.initialText = std::move(initial);
    return request;
}

std::vector<LineCase> lineCases() {
    std::vector<LineCase> cases;
    auto keysOf = [](std::string text, std::vector<std::uint16_t> tail) {
        std::vector<std::uint16_t> keys;
        for (char c : text) keys.push_back(charKey(c));
        keys.insert(keys.end(), tail.begin(), tail.end());
        return keys;
    };
    cases.push_back({"insert refuses past maxLength", field(3, InsertPolicy::InsertToggles), keysOf("abcd", {kEnter}), "abc"});
    // Backspace with the cursor before the first character removes nothing.
    cases.push_back({"backspace at pos 1", field(5, InsertPolicy::InsertToggles, "ab"), {kHome, kBackspace, kEnter}, "ab"});
    // Initial text leaves the cursor at its end, so one Left puts it before 'c' and Backspace
    // removes 'b'.
    cases.push_back({"backspace deletes before the cursor", field(5, InsertPolicy::InsertToggles, "abc"), {kLeft, kBackspace, kEnter}, "ac"});
    {
        LineInputRequest r = field(5, InsertPolicy::InsertToggles, "x");
        r.escapeText = "old";
        cases.push_back({"escape returns escapeText", r, keysOf("yz", {kEscape}), "old"});
    }
    {
        LineInputRequest r = field(5, InsertPolicy::InsertToggles);
        r.caseMode = CaseMode::Upper;
        // Upper case changes only letters: '1' and the byte 0x81 stay as typed.
        cases.push_back({"upper case", r, keysOf("aB1\x81", {kEnter}), "AB1\x81"});
        r.caseMode = CaseMode::Lower;
        cases.push_back({"lower case", r, keysOf("aB", {kEnter}), "ab"});
    }
    cases.push_back({"overwrite at the end appends", field(5, InsertPolicy::OverwriteToggles, "ab"), keysOf("c", {kEnter}), "abc"});
    cases.push_back({"overwrite replaces", field(5, InsertPolicy::OverwriteToggles, "ab"), std::vector<std::uint16_t>{kHome, charKey('X'), kEnter}, "Xb"});
    // Overwrite at the end appends up to maxLength, so the 'd' typed after "abc" is refused.
    cases.push_back({"overwrite stops at maxLength", field(3, InsertPolicy::OverwriteToggles, "ab"), keysOf("cd", {kEnter}), "abc"});
    {
        LineInputRequest r = field(5, InsertPolicy::InsertToggles, "abc");
        r.minLength = 3;
        // At the minimum length, both Backspace at the end and Delete at the start are refused.
        cases.push_back({"minLength refuses deleting", r, {kBackspace, kHome, kDelete, kEnter}, "abc"});
        r.minLength = 2;
        cases.push_back({"minLength allows down to it", r, {kBackspace, kBackspace, kEnter}, "ab"});
    }
    {
        LineInputRequest r = field(5, InsertPolicy::InsertToggles);
        r.allowed = "0123456789";
        cases.push_back({"allowed characters only", r, keysOf("a1b2", {kEnter}), "12"});
    }
    cases.push_back({"insert toggles into overwrite", field(5, InsertPolicy::InsertToggles, "ab"), {kHome, kInsert, charKey('X'), kEnter}, "Xb"});
    cases.push_back({"overwrite only ignores insert", field(5, InsertPolicy::OverwriteOnly, "ab"), {kHome, kInsert, charKey('X'), kEnter}, "Xb"});
    cases.push_back({"insert only ignores insert", field(5, InsertPolicy::InsertOnly, "ab"), {kHome, kInsert, charKey('X'), kEnter}, "Xab"});
    // Traced: "ac", Left, 'b' gives "abc"; End, 'd' gives "abcd"; Home, Delete gives "bcd".
    cases.push_back({"movement keys", field(5, InsertPolicy::InsertToggles, "ac"),
                     {kLeft, charKey('b'), kEnd, charKey('d'), kHome, kDelete, kEnter}, "bcd"});
    // Initial text is cut to maxLength.
    cases.push_back({"initial text longer than the field", field(3, InsertPolicy::InsertToggles, "abcdef"), {kEnter}, "abc"});
    return cases;
}

}  // namespace

using LineInput = ConsoleTest;

TEST_F(LineInput, EditsByTheRequest) {
    for (const LineCase& c : lineCases()) {
        platform::keyboard::flush();
        for (std::uint16_t key : c.keys) ASSERT_TRUE(platform::keyboard::push(key)) << c.name;
        EXPECT_EQ(lineInput(c.request), c.expected) << c.name;
    }
}

TEST_F(LineInput, DrawsTheFieldAtTheCursorWhenNoPositionIsGiven) {
    platform::video::clearScreen(0x4E);
    // 0-based (9, 4) is screen column 10, row 5, where the field starts.
    platform::video::setCursorPosition(9, 4);
    LineInputRequest request;
    request.maxLength = 4;
    request.attr = 0x1F;
    request.insertPolicy = InsertPolicy::OverwriteToggles;
    platform::keyboard::push(charKey('h'));
    platform::keyboard::push(charKey('i'));
    platform::keyboard::push(kInsert);
    platform::keyboard::push(kEnter);
    EXPECT_EQ(lineInput(request), "hi");
    EXPECT_EQ(screenText(10, 5, 5), "hi   ");
    // The field is maxLength cells wide in its own attribute, covering columns 10 to 13, and
    // column 14 keeps the screen's 0x4E.
    EXPECT_EQ(attrAt(13, 5), 0x1F);
    EXPECT_EQ(attrAt(14, 5), 0x4E);
    EXPECT_EQ(platform::video::cursorColumn(), 11);  // after "hi"
    EXPECT_EQ(platform::video::cursorStart(), 10);
    EXPECT_EQ(platform::video::cursorEnd(), 14);     // insert toggled away from the starting mode
}
