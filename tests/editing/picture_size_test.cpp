#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include "console/pipe_text.h"
#include "editing/change_history.h"
#include "editing/dialog_fixture.h"
#include "editing/picture_size.h"

namespace {

// The picture's size through the real main loop: an 80 x 100 canvas on the
// 25-row screen, whose blank page is 80 x 25.
class PictureSizeTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        makeCanvas(80, 100);
    }
    static PictureSize picture() { return editorPage.file.picture; }
    // The status bar's size field.
    static std::string sizeField() { return screenText(32, layout.statusRow, 8); }
};

TEST_F(PictureSizeTest, ABlankPageIsAsWideAsTheCanvasAndTwentyFiveLines) {
    EXPECT_EQ(picture(), (PictureSize{80, 25}));
    freeCanvas();
    allocateCanvas(160, 500);
    EXPECT_EQ(picture(), (PictureSize{80, 25})) << "kept, inside the wider canvas";
    editorPage.file.picture = {};
    editorPage.sizePicture();
    EXPECT_EQ(picture(), (PictureSize{160, 25}));
    freeCanvas();
    allocateCanvas(80, 10);
    EXPECT_EQ(picture(), (PictureSize{80, 10})) << "never past the canvas";
}

TEST_F(PictureSizeTest, DrawingPastTheEdgeGrowsThePictureAndUndoTakesItBack) {
    // Each row: where the cursor starts, what is done, the size after it.
    const struct {
        int column, line;
        const char* script;
        PictureSize after;
    } cases[] = {
        {5, 30, "text ab", {80, 30}},                            // typing below the picture
        {5, 30, "key space", {80, 25}},                          // a blank typed: nothing drawn
        {5, 20, "text ab", {80, 25}},                            // inside: no change
        {5, 40, "key ctrl-k\nkey right\nkey right\nkey ctrl-k", {80, 40}},  // line drawing
        {5, 26, "key alt-i", {80, 25}},                          // an empty line inserted below it
        {5, 25, "key alt-i", {80, 26}},                          // its last line pushed down
    };
    editorState.currentAttr = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        resetChangeHistory();
        clearCanvas();
        editorPage.file.picture = {80, 25};
        put(1, 25, "last");
        place(c.column, c.line, 0, c.line - 10);
        runScript(c.script);
        finishChange();
        EXPECT_EQ(picture(), c.after);
        if (c.after == PictureSize{80, 25}) continue;
        runScript("key ctrl-z");
        EXPECT_EQ(picture(), (PictureSize{80, 25})) << "undo";
        runScript("key ctrl-y");
        EXPECT_EQ(picture(), c.after) << "redo";
    }
}

TEST_F(PictureSizeTest, AStampedBlockPastTheEdgeGrowsThePicture) {
    put(1, 1, "abc");
    place(1, 1);
    // Mark "abc", copy it, carry it two windows down and put it down.
    runScript("key alt-b\nkey right\nkey right\ntext c\nkey pgdn\nkey pgdn\nkey enter");
    finishChange();
    EXPECT_GE(picture().height, 25);
    const PictureSize grown = picture();
    EXPECT_EQ(grown.width, 80);
    // The block lands where the cursor was; the picture takes in its last cell.
    int lastLine = 0;
    for (int l = 26; l <= canvasLines; ++l)
        if (text(l, 1, 80) != std::string(80, ' ')) lastLine = l;
    ASSERT_GT(lastLine, 25) << "the block landed below the picture";
    EXPECT_EQ(grown.height, lastLine);
}

TEST_F(PictureSizeTest, TheCommandAsksForTheSizeAndIsOneUndoStep) {
    put(1, 1, "x");
    runScript("key 0x8300\ntext 60x40\nkey enter");
    EXPECT_EQ(picture(), (PictureSize{60, 40}));
    EXPECT_EQ(sizeField(), "60x40   ");
    runScript("key 0x8300\ntext x30\nkey enter");      // the width kept
    EXPECT_EQ(picture(), (PictureSize{60, 30}));
    runScript("key 0x8300\ntext 500x5000\nkey enter"); // at most the canvas
    EXPECT_EQ(picture(), (PictureSize{80, 100}));
    runScript("key 0x8300\ntext 1x\nkey esc");         // Esc keeps it
    EXPECT_EQ(picture(), (PictureSize{80, 100}));
    runScript("key ctrl-z");
    EXPECT_EQ(picture(), (PictureSize{60, 30}));
    EXPECT_EQ(screenText(1, layout.bottomRow, 18), "Undo: picture size");
    EXPECT_EQ(sizeField(), "60x30   ");
    EXPECT_EQ(text(1, 1, 1), "x") << "the cells stay";
}

TEST_F(PictureSizeTest, AnswersGiveASizeWithinTheCanvas) {
    const PictureSize now{80, 25};
    const struct {
        const char* answer;
        std::optional<PictureSize> size;
    } cases[] = {
        {"60x40", PictureSize{60, 40}}, {"60X40", PictureSize{60, 40}}, {"100", PictureSize{80, 25}},
        {"40", PictureSize{40, 25}},    {"40x", PictureSize{40, 25}},   {"x1000", PictureSize{80, 500}},
        {"0x0", PictureSize{1, 1}},     {"x", std::nullopt},            {"1x2x3", std::nullopt},
        {"999999x1", std::nullopt},     {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parsePictureSize(c.answer, now, 80, 500), c.size) << c.answer;
}

TEST_F(PictureSizeTest, TheStatusBarShowsTheSizeAndStillFitsEightyColumns) {
    editorPage.file.picture = {160, 1000};   // the widest and tallest a canvas holds
    const std::vector<Cell> bar = pipeToCells(statusBarText());
    EXPECT_LE(bar.size(), 80u);
    drawStatusBar();
    EXPECT_EQ(sizeField(), "160x1000");
    EXPECT_EQ(screenText(77, layout.statusRow, 3), "10=") << "the function keys end the bar, whole";
    editorPage.file.picture = {80, 25};
    showPictureSize();
    EXPECT_EQ(sizeField(), "80x25   ");
}

}  // namespace
