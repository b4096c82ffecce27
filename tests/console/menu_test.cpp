#include "console/menu.h"
#include <gtest/gtest.h>
#include <string>
#include "console/dialog_loop.h"
#include "editing/dialog_fixture.h"
#include "platform/video.h"

namespace {

using MenuTest = DialogTest;

constexpr MenuChoice kChoices[] = {{'A', "Alpha"}, {'B', "Beta"}, {'?', "Help"}};

TEST_F(MenuTest, AChoiceIsPickedByItsKeyInEitherCaseOtherKeysAreIgnored) {
    struct Case {
        const char* typed;  // '~' stands for Esc, '|' for Enter
        int enterChoice;
        int picked;
    };
    const Case cases[] = {
        {"b", 0, 1},  {"xA", 0, 0},  {"?", 0, 2},  {"~", 0, -1},
        {"|", 1, 1},  {"|zb", kEnterIgnored, 1},   {"q~", kEnterIgnored, -1},
    };
    makeCanvas(80, 50);
    for (const Case& c : cases) {
        for (const char* t = c.typed; *t != 0; ++t) {
            if (*t == '~') feed({kEsc});
            else if (*t == '|') feed({kEnter});
            else feedText(std::string(1, *t));
        }
        EXPECT_EQ(runMenu(kChoices, secondPromptRow(), c.enterChoice), c.picked) << c.typed;
        EXPECT_TRUE(feeder->keys.empty()) << c.typed;
    }
    EXPECT_EQ(screenText(1, secondPromptRow(), 24), "[A]Alpha [B]Beta [?]Help");
}

TEST_F(MenuTest, AnswersWaitForOneOfTheirKeys) {
    makeCanvas(80, 50);
    feedText("qxn");
    EXPECT_EQ(waitForAnswer("\r\x1b" "NSY"), 'N');
    EXPECT_TRUE(feeder->keys.empty());
}

// While a menu waits, a change to the page from outside shows in the canvas
// window, with the menu's row drawn again below it.
TEST_F(MenuTest, AnOpenMenuDrawsThePageAgainBeneathItWhenAskedFromOutside) {
    makeCanvas(80, 50);
    bool changed = false;
    setOutsideEvents([&] {
        if (changed || feeder->keys.size() != 1) return false;
        canvasCell(2, 1) = Cell{'Z', 0x4F};
        changed = true;
        return true;
    });
    feedText("xb");
    EXPECT_EQ(runMenu(kChoices, secondPromptRow()), 1);
    ASSERT_EQ(feeder->screens.size(), 2u);
    EXPECT_NE(savedText(feeder->screens[0], 2, layout.canvasTop, 1), "Z");
    EXPECT_EQ(savedText(feeder->screens[1], 2, layout.canvasTop, 1), "Z");
    EXPECT_EQ(savedAttr(feeder->screens[1], 2, layout.canvasTop), 0x4F);
    EXPECT_EQ(savedText(feeder->screens[1], 1, secondPromptRow(), 16), "[A]Alpha [B]Beta");
}

// A display one row short of the screen leaves out the canvas window's first
// row while a question waits on the prompt rows (its cursor may be up in the
// picture), so the question, its choices and the status bar show; a spare row
// the screen has already (a block being marked) stays; both as before after.
TEST_F(MenuTest, AQuestionLeavesOutTheCanvasWindowsFirstRowOnAShortDisplay) {
    makeCanvas(80, 50);
    for (const int spareBefore : {-1, 20}) {
        platform::video::setSpareRow(spareBefore);
        int spareWhileAsked = -2;
        feedText("b");
        EXPECT_EQ(askOnPromptRow({}, [&](const KeyEvent&) -> std::optional<int> {
                      spareWhileAsked = platform::video::spareRow();
                      return 1;
                  }),
                  1);
        EXPECT_EQ(spareWhileAsked, spareBefore < 0 ? layout.canvasTop - 1 : spareBefore);
        EXPECT_EQ(platform::video::spareRow(), spareBefore);
    }
}

}  // namespace
