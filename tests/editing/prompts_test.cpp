/*
 * Tests the prompts shown on the bottom rows: text search, character entry, page switching,
 * quitting, the colour selection screen and the quick palette. Each test queues key codes in the
 * feeder, calls the prompt, and checks the globals it changed and the screens the feeder captured.
 * Most cases also check that the feeder's queue is empty afterwards, so each prompt must read
 * exactly the keys given to it. The prompts share editorState.currentAttr, iceColors,
 * maxBackground, currentPage, typedChar, quitRequested and redrawRequest. Cases set these first,
 * and some tests reset them at the end so later tests start from defaults.
 */
#include "editing/prompts.h"
#include "dialog_fixture.h"
#include "program/main_loop.h"

namespace {

using PromptsTest = DialogTest;

TEST_F(PromptsTest, SearchFoldsCaseGoesForwardFromTheCursorAndNeverWraps) {
    makeCanvas(80, 200);
    put(10, 5, "xABCx");
    put(30, 5, "abc");
    put(2, 150, "aBc");
    put(1, 3, "abc");  // above the cursor's line: never found

    viewport.cursorY = 4;
    feedText("ABC\r");
    searchText();
    EXPECT_EQ(lastSearchText, "abc") << "typed capitals are stored in small letters";
    // "xABCx" starts at column 10, so the capital match begins one column further on, at 11.
    EXPECT_EQ(column(), 11);
    EXPECT_EQ(line(), 5);

    feedText("\r");  // Enter alone: the next occurrence after the cursor, same line
    searchText();
    EXPECT_EQ(column(), 30);
    EXPECT_EQ(line(), 5);

    // This match lies far below the first window, so the view has to scroll for the cursor to stay
    // visible.
    feedText("\r");
    searchText();
    EXPECT_EQ(column(), 2);
    EXPECT_EQ(line(), 150);
    expectViewportInRange();

    feedText("\r");  // nothing further down: the cursor stays
    searchText();
    EXPECT_EQ(column(), 2);
    EXPECT_EQ(line(), 150);

    // Esc is queued without any text, so the stored search text must survive an abandoned prompt.
    feed({kEsc});  // Esc keeps the text and the cursor
    searchText();
    EXPECT_EQ(lastSearchText, "abc");
    EXPECT_EQ(line(), 150);
}

TEST_F(PromptsTest, SearchShowsItsPromptsAndFoldsAccentedCapitals) {
    makeCanvas(80, 50);
    put(40, 2, "\x84");  // a small a with diaeresis
    feedText("\x8E\r");      // its capital
    searchText();
    EXPECT_EQ(column(), 40);
    EXPECT_EQ(line(), 2);
    // The first captured screen is the prompt itself: its label is on row 23 and the help line is
    // on row 24.
    ASSERT_FALSE(feeder->screens.empty());
    EXPECT_EQ(savedText(feeder->screens[0], 1, 23, 12), "Search For: ");
    EXPECT_EQ(savedAttr(feeder->screens[0], 1, 23), 4);
    EXPECT_EQ(savedText(feeder->screens[0], 1, 24, 26), "Enter new search or press ");
}

TEST_F(PromptsTest, SearchWithNothingEverTypedFindsNothing) {
    makeCanvas(80, 50);
    put(5, 3, "text");
    feedText("\r");
    searchText();
    EXPECT_EQ(column(), 1);
    EXPECT_EQ(line(), 1);
}

TEST_F(PromptsTest, CharacterEntryTypesAnyCodeTheMainLoopTypes) {
    const struct {
        std::vector<std::uint16_t> keys;
        std::uint8_t typed;
    } cases[] = {
        {{0x1E01}, 1},                        // Ctrl+A
        {{0x00C8}, 200},                      // Alt and 200 on the numeric pad
        {{kEnter, kUp, 0x0E7F}, 127},         // Enter and extended keys are ignored
        {{0x0F09, 0x1A1A, kEsc}, 0},          // so are Tab and Ctrl+Z; Esc types nothing
    };
    makeCanvas(80, 30);
    for (const auto& c : cases) {
        // typedChar is cleared before each case, so the 0 expected after Esc shows that nothing
        // was typed rather than a value left from the previous case.
        typedChar = 0;
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        enterCharacter();
        EXPECT_EQ(typedChar, c.typed) << std::hex << c.keys.front();
        // An empty queue shows the prompt stopped at the key that ended it and read nothing more.
        EXPECT_TRUE(feeder->keys.empty());
    }
    EXPECT_EQ(savedText(feeder->screens.back(), 1, 23, 11), "Character: ");
    EXPECT_EQ(savedText(feeder->screens.back(), 1, 24, 10), "Enter the ");
    // This clears the last value so that later tests do not see it.
    typedChar = 0;
}

TEST_F(PromptsTest, PagePromptWrapsAndIgnoresPagesThatDoNotExist) {
    makeCanvas(80, 60);
    makePages(3);
    const struct {
        int from;
        std::vector<std::uint16_t> keys;
        int to;
    } cases[] = {
        {1, {kBackspace}, 3},
        {1, {kEnter}, 2},
        {3, {kEnter}, 1},
        {1, {0x0635, 0x1071, 0x0332}, 2},  // 5 and q ignored, then 2
        {2, {kEsc}, 2},
    };
    for (const auto& c : cases) {
        // Switching directly sets up the starting page without opening the prompt.
        switchPage(c.from);
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        // Page 0 opens the prompt instead. Backspace from page 1 wraps to page 3, and Enter from
        // page 3 wraps to page 1.
        switchPage(0);
        EXPECT_EQ(currentPage, c.to);
        // Each page's canvas cell (1, 1) holds its own digit, which shows that the canvas itself
        // was swapped.
        EXPECT_EQ(canvasCell(1, 1).ch, '0' + c.to) << "the page's own canvas";
        EXPECT_TRUE(feeder->keys.empty());
    }
    EXPECT_EQ(savedText(feeder->screens.back(), 1, 24, 18), "Swap To Page (1-3)");
}

TEST_F(PromptsTest, DirectPageSwitchKeepsEachPagesViewWithinTheWindow) {
    makeCanvas(80, 100, 50);
    makePages(2);
    // Page 1 is left with scrollY 40 and cursorY 45 in the 50-row mode.
    viewport.scrollY = 40;
    viewport.cursorY = 45;
    switchPage(2);
    EXPECT_EQ(currentPage, 2);
    applyScreenMode(25);
    switchPage(1);  // stored with 49 rows, shown in 24
    EXPECT_EQ(canvasCell(1, 1).ch, '1');
    // The canvas line stays 85 although the window now has fewer rows, so the stored view is
    // fitted to it again.
    EXPECT_EQ(line(), 85);
    expectViewportInRange();

    switchPage(3);  // beyond the pages: nothing
    EXPECT_EQ(currentPage, 1);
}

TEST_F(PromptsTest, PageSwitchNeedsTwoPagesInExtendedMemory) {
    makeCanvas(80, 60);
    makePages(2);
    // Without extended memory pages, neither the prompt nor a direct switch does anything.
    xmsPagesActive = false;
    switchPage(0);  // would wait for a key if it asked
    switchPage(2);
    EXPECT_EQ(currentPage, 1);
    xmsPagesActive = true;
    // With only one page set in the settings, the prompt is still refused.
    settings.xmsPages = 1;
    switchPage(0);
    EXPECT_EQ(currentPage, 1);
}

TEST_F(PromptsTest, QuitPromptAnswers) {
    makeCanvas(80, 30);
    // The save callbacks are lambdas without captures so they can convert to plain function
    // pointers, which is why the counter is static.
    static int saves;
    const struct {
        std::vector<std::uint16_t> keys;
        bool (*save)();
        bool quits;
        int saved;
    } cases[] = {
        {{0x1579}, nullptr, true, 0},            // y
        {{kEnter}, nullptr, true, 0},
        {{0x1071, 0x3062, 0x314E}, nullptr, false, 0},  // q, b ignored; N
        {{kEsc}, nullptr, false, 0},
        {{0x1F73}, nullptr, false, 0},           // s without a save dialog
        {{0x1F53}, [] { ++saves; return true; }, true, 1},
        {{0x1F73}, [] { ++saves; return false; }, false, 1},
    };
    for (const auto& c : cases) {
        quitRequested = false;
        redrawRequest = CanvasRedraw;
        saves = 0;
        saveBeforeQuit = c.save;
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        confirmQuit();
        EXPECT_EQ(quitRequested, c.quits) << std::hex << c.keys.back();
        // Answering no, or a failed save, asks for a full redraw. Quitting leaves the canvas
        // redraw that was set before the call.
        EXPECT_EQ(redrawRequest, c.quits ? CanvasRedraw : FullRedraw);
        EXPECT_EQ(saves, c.saved);
        EXPECT_TRUE(feeder->keys.empty());
    }
    // The callback and the quit flag are reset so that later tests do not quit or save.
    saveBeforeQuit = nullptr;
    quitRequested = false;
    EXPECT_EQ(savedText(feeder->screens.back(), 1, 24, 21), "Really Quit (Y/n/s): ");
}

// One case for the two colour tests: the iCE mode, the starting attribute, the keys, and the
// attribute expected afterwards.
struct ColourCase {
    bool ice;
    std::uint8_t attr;
    std::vector<std::uint16_t> keys;
    std::uint8_t result;
};

TEST_F(PromptsTest, ColourSelectionKeys) {
    const ColourCase cases[] = {
        {false, 0x07, {0x0332, 0x0B30, kEnter, kEnter}, 0x84},              // 20: blinking 4
        {false, 0x07, {0x0433, 0x0635, kEnter, 0x0231, kEnter, 0x0332, kEnter}, 0x21},  // 35 refused
        {false, 0x9E, {kEnter, kEnter}, 0x9E},                               // untouched
        {false, 0x07, {0x0231, kEnter, kDown, kEsc}, 0x07},                  // Esc restores
        {false, 0x00, {kUp, kEnter, kEnter}, 0x8F},                          // 0 up wraps to 31
        {false, 0x07, {kDown, kEnter, kPgDn, kEnter}, 0x78},
        {false, 0x07, {kRight, kEnter, kRight, kEnter}, 0x87},               // Right: +16, not on background
        {false, 0x97, {kLeft, kEnter, kEnter}, 0x17},
        {false, 0x07, {0x0231, 0x0232, kBackspace, kEnter, 0x0939, kEnter, kEnter}, 0x01},  // 9 > 7
        {true, 0x07, {kRight, kEnter, kDown, kEnter}, 0x17},                 // Right: no blink half
        {true, 0x07, {0x0231, 0x0235, kEnter, 0x0231, 0x0332, kEnter}, 0xCF},
        {true, 0x0F, {kEnter, kPgUp, kUp, kEnter}, 0xFF},
    };
    for (const auto& c : cases) {
        editorState.iceColors = c.ice;
        // maxBackground must follow iceColors: 15 with iCE colours and 7 without. This is the
        // limit a typed background is checked against.
        maxBackground = c.ice ? 15 : 7;
        editorState.currentAttr = c.attr;
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        // Foreground is chosen first and background second, with Enter confirming each one. In the
        // second case, 35 is refused, then 1 and 2 give 0x21.
        selectColours();
        EXPECT_EQ(editorState.currentAttr, c.result) << c.ice << " " << int{c.attr};
        EXPECT_TRUE(feeder->keys.empty());
    }
    // Every case ends with the prompt asking for a full redraw.
    EXPECT_EQ(redrawRequest, FullRedraw);
}

TEST_F(PromptsTest, ColourSelectionScreenListsTheColoursWithMarkers) {
    for (bool ice : {false, true}) {
        editorState.iceColors = ice;
        maxBackground = ice ? 15 : 7;
        editorState.currentAttr = 0x17;
        feeder->screens.clear();
        feed({kDown, kEnter, kEsc});
        selectColours();
        const auto& first = feeder->screens[0];
        // The number column starts at column 6 with iCE colours and at column 3 without. Colour n
        // is on row n + 1, and the markers sit one column to the left for the foreground and two
        // columns to the right for the background.
        const int x = ice ? 6 : 3;
        EXPECT_EQ(savedText(first, x, 1, 2), "00");
        EXPECT_EQ(savedAttr(first, x, 1), 0x70);
        EXPECT_EQ(savedText(first, x, 16, 2), "15");
        EXPECT_EQ(savedAttr(first, x, 16), 15);
        EXPECT_EQ(savedText(first, x - 1, 8, 1), "\xAF") << "foreground 7";
        EXPECT_EQ(savedAttr(first, x - 1, 8), 15);
        EXPECT_EQ(savedText(first, x + 2, 2, 1), "\xAE") << "background 1";
        EXPECT_EQ(savedAttr(first, x + 2, 2), 8);
        // Without iCE colours, a second column from 16 upward is listed five columns further
        // right.
        if (!ice) {
            EXPECT_EQ(savedText(first, x + 5, 1, 2), "16");
            EXPECT_EQ(savedAttr(first, x + 5, 16), 0x8F);
        }
        // The captured screens follow the keys in order: the first is the opening screen, the
        // second comes after Down and the third after Enter.
        const auto& second = feeder->screens[1];  // after Down: the marker moved, digits "8"
        EXPECT_EQ(savedAttr(second, x - 1, 8), 0);
        EXPECT_EQ(savedText(second, x - 1, 9, 1), "\xAF");
        EXPECT_EQ(savedText(second, 26, 8, 3), "8  ");
        const auto& third = feeder->screens[2];  // after Enter: on the background field
        EXPECT_EQ(savedAttr(third, x - 1, 9), 8);
        EXPECT_EQ(savedAttr(third, x + 2, 2), 15);
        EXPECT_EQ(savedText(third, 26, 9, 3), "   ");
        // screenText reads the live screen after Esc rather than a captured one.
        EXPECT_EQ(screenText(x, 1, 2), "  ") << "the editor's screen is set up again";
    }
}

TEST_F(PromptsTest, QuickPaletteStepsTheColoursAsTheColourKeys) {
    makeCanvas(80, 30);
    // The quick palette reuses ColourCase. Its keys change the attribute directly, and Esc ends
    // it.
    const ColourCase cases[] = {
        {false, 0x00, {kLeft, kEsc}, 0x8F},       // the blink bit flips, foreground 15
        {true, 0x00, {kCtrlLeft, kEsc}, 0x0F},
        {false, 0x0F, {kRight, kRight, kEsc}, 0x81},
        {false, 0x70, {kGreyUp, kEsc}, 0x00},
        {true, 0x0F, {kCtrlDown, kEsc}, 0xFF},
        {false, 0x07, {0x1E61, kEsc}, 0x07},      // other keys do nothing
    };
    for (const auto& c : cases) {
        editorState.iceColors = c.ice;
        maxBackground = c.ice ? 15 : 7;
        editorState.currentAttr = c.attr;
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        quickPalette();
        EXPECT_EQ(editorState.currentAttr, c.result) << c.ice << " " << int{c.attr};
    }
}

TEST_F(PromptsTest, QuickPaletteMovesItsMarkersAndDropsKeysTypedAhead) {
    makeCanvas(80, 30);
    editorState.currentAttr = 0x12;
    // Keys pushed straight to the keyboard, unlike those the feeder queues, are flushed when the
    // palette opens, so the attribute moves one step, from 0x12 to 0x13.
    platform::keyboard::push(kRight);
    platform::keyboard::push(kRight);  // typed ahead: discarded
    feed({kEsc});
    quickPalette();
    EXPECT_EQ(editorState.currentAttr, 0x13);
    const auto& screen = feeder->screens[0];
    // The foreground marker stands over colour 3 at column 25 + 2 × 3 on row 17, and colour 2's
    // old marker is cleared. The background marker for colour 1 is on row 19.
    EXPECT_EQ(savedText(screen, 25 + 2 * 3, 17, 2), "\x19\x19");
    EXPECT_EQ(savedText(screen, 25 + 2 * 2, 17, 2), "  ");
    EXPECT_EQ(savedText(screen, 25 + 2 * 1, 19, 2), "\x18\x18");
    EXPECT_EQ(savedAttr(screen, 25 + 2 * 1, 19), 15);
}

}  // namespace
