/*
 * Runs the real main loop on the headless host from a text script and checks where line drawing,
 * colour keys, typed text and cursor keys leave the canvas cells, attributes, draw mode and
 * cursor.
 */
#include <sstream>
#include "editing_fixture.h"
#include "platform/hosts/headless_host.h"

namespace {

using EditingSession = EditingTest;

// The real main loop on the headless host, fed a script until it runs out.
void runScript(const char* script) {
    // The loop has no exit of its own, so it ends only when mainLoopPass throws HostClosed once
    // the parsed input is used up.
    std::istringstream in(script);
    platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
    try {
        for (;;) mainLoopPass();
    } catch (const platform::HostClosed&) {
    }
}

TEST_F(EditingSession, DrawsABoxAndTypesColouredTextInIt) {
    start(80, 100);
    // No tab stops at all, so the final Tab has nowhere to stop but the last column.
    std::fill(std::begin(tabStops), std::end(tabStops), std::uint8_t{0});
    place(10, 5);
    runScript(R"(
        key ctrl-k          # line drawing on
        key right
        key right
        key right
        key right
        key down
        key down
        key left
        key left
        key left
        key left
        key up
        key up
        key right           # closes the top-left corner
        key ctrl-k          # line drawing off
        key down
        key ctrl-right      # foreground 7 -> 8 -> 9
        key ctrl-right
        key ctrl-up         # background 0 -> 1
        text Hi!
        key home            # back to window column 1 ...
        key tab             # ... and to the first tab stop
    )");
    EXPECT_EQ(text(5, 10, 14), "\xDA\xC4\xC4\xC4\xBF");
    EXPECT_EQ(text(6, 10, 14), "\xB3Hi!\xB3");
    EXPECT_EQ(text(7, 10, 14), "\xC0\xC4\xC4\xC4\xD9");
    EXPECT_EQ(canvasCell(10, 5).attr, 7);
    // 0x19 holds foreground 9 in the low nibble, from 7 after two Ctrl+Right presses, and
    // background 1 in the high nibble, from 0 after one Ctrl+Up.
    for (int c = 11; c <= 13; ++c) EXPECT_EQ(canvasCell(c, 6).attr, 0x19) << c;
    EXPECT_EQ(text(4, 9, 15), std::string(7, ' '));
    EXPECT_EQ(text(8, 9, 15), std::string(7, ' '));
    EXPECT_EQ(editorState.currentAttr, 0x19);
    EXPECT_EQ(drawMode, NormalDraw);
    EXPECT_EQ(column(), 80) << "no tab stops: the last column";
    EXPECT_EQ(line(), 6);
    // The loop drew the canvas into the text memory.
    EXPECT_EQ(platform::video::cellAt(10, 5), (Cell{'H', 0x19}));
}

}  // namespace
