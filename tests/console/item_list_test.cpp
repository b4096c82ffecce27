/*
 * Checks how ItemList places its items, moves the selection with keys and draws. The page helper
 * builds eight entries at column 40 from row 8, two of which are spacers. press builds the global
 * keyEvent the way the keyboard reads keys: a character key gets scan 0 and an extended key gets
 * character 0. It then passes the event to handleKey.
 */
#include "console/item_list.h"
#include <gtest/gtest.h>
#include <vector>
#include "console/console_fixture.h"
#include "console/keyboard_input.h"
#include "console/pipe_text.h"

namespace {

class ItemListTest : public ConsoleTest {
protected:
    // Rows 8 to 15 like a settings page: item, spacer, two items, spacer, three items.
    static ItemList page() {
        ItemList list;
        // Only the first item gets a place; each later item or spacer takes the next row in the
        // same column.
        list.add("80", 3, 40, 8);
        list.addSpacer();
        list.add("Yes", 3);
        list.add("3", 1);
        list.addSpacer();
        list.add("No", 3);
        list.add("No", 3);
        list.add("Yes", 3);
        return list;
    }
    static ItemList::Action press(ItemList& list, std::uint8_t ch, std::uint8_t scan = 0) {
        keyEvent = KeyEvent{static_cast<std::uint16_t>(scan << 8 | ch), ch, ch == 0 ? scan : std::uint8_t{0}};
        return list.handleKey(keyEvent);
    }
};

TEST_F(ItemListTest, ItemsWithoutAPlaceFollowThePreviousOne) {
    const ItemList list = page();
    ASSERT_EQ(list.items.size(), 8u);
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        EXPECT_EQ(list.items[i].column, 40) << i;
        EXPECT_EQ(list.items[i].row, 8 + static_cast<int>(i)) << i;
    }
    ItemList grid;
    // An item given only a column takes the row after the previous item, here 16, at that column.
    grid.add("ANS", 3, 12, 15);
    grid.add("TXT", 3, 26, 15);
    grid.add("ADF", 3, 12);
    EXPECT_EQ(grid.items[1].row, 15);
    EXPECT_EQ(grid.items[2].row, 16);
    EXPECT_EQ(grid.items[2].column, 12);
}

TEST_F(ItemListTest, UpAndDownSkipSpacersAndStopAtTheEnds) {
    ItemList list = page();
    struct Step {
        std::uint8_t scan;
        int selected;
    };
    // Up at index 0 stays put yet still reports Moved; Down skips the spacers at 1 and 4 and stops
    // at 7.
    const Step steps[] = {{keys::ScanUp, 0},   {keys::ScanDown, 2}, {keys::ScanDown, 3}, {keys::ScanDown, 5},
                          {keys::ScanDown, 6}, {keys::ScanDown, 7}, {keys::ScanDown, 7}, {keys::ScanUp, 6},
                          {keys::ScanUp, 5},   {keys::ScanUp, 3}};
    for (const Step& step : steps) {
        EXPECT_EQ(press(list, 0, step.scan), ItemList::Action::Moved);
        EXPECT_EQ(list.selected, step.selected);
    }
    EXPECT_EQ(press(list, keys::Enter), ItemList::Action::Chosen);
    EXPECT_EQ(press(list, keys::Escape), ItemList::Action::Left);
    // Keys with no meaning, such as a space or Page Down, report None and keep the selection.
    EXPECT_EQ(press(list, ' '), ItemList::Action::None);
    EXPECT_EQ(press(list, 0, keys::ScanPageDown), ItemList::Action::None);
    EXPECT_EQ(list.selected, 3);

    ItemList leadingSpacer;
    // selectFirst and selectLast skip spacers at either end, giving indexes 1 and 2 here.
    leadingSpacer.addSpacer(1, 1);
    leadingSpacer.add("A", 1);
    leadingSpacer.add("B", 1);
    leadingSpacer.addSpacer();
    leadingSpacer.selectFirst();
    EXPECT_EQ(leadingSpacer.selected, 1);
    leadingSpacer.selectLast();
    EXPECT_EQ(leadingSpacer.selected, 2);
}

TEST_F(ItemListTest, DrawShowsEachItemWidthPlusOneWideAndNoSpacer) {
    ItemList list = page();
    list.items[3].text = "12345";
    writeAt(40, 9, 4, "spacer row");
    list.selected = 3;
    // The selected item uses the first attribute, 15, and the others use 7; width 3 gives four
    // cells, so "80" is followed by two spaces.
    list.draw(15, 7);
    EXPECT_EQ(screenText(40, 8, 5), "80   ");
    EXPECT_EQ(attrAt(40, 8), 7);
    EXPECT_EQ(screenText(40, 9, 10), "spacer row") << "a spacer draws nothing";
    EXPECT_EQ(screenText(40, 11, 3), "12 ") << "width 1: two characters";
    EXPECT_EQ(attrAt(40, 11), 15);
}

}  // namespace
