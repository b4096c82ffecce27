/*
 * Drives the SAUCE editor with scripted keys on a headless host, then checks the record's fields,
 * the page's add-sauce flag, the redraw request, the screen rows and what the editor draws. run
 * installs a host parsed from the script and calls editSauce on the fixture's record. resetRecord
 * runs before each case so that fields, addSauce and redrawRequest start from known values. When a
 * script runs out while the editor still waits for a key, the host throws HostClosed, and the
 * tests use that to look at the screen in the middle of an edit.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <sstream>
#include <string>
#include "console/canvas_view.h"
#include "console/console_fixture.h"
#include "loading/sauce.h"
#include "loading/sauce_editor.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "core/page_store.h"

namespace {

class SauceEditorTest : public ConsoleTest {
protected:
    // The record editSauce edits in place.
    SauceRecord record;

    void SetUp() override {
        ConsoleTest::SetUp();
        allocateCanvas(80, 25);
        resetRecord();
    }
    void resetRecord() {
        // Starting at NoRedraw lets each case's FullRedraw expectation show that the editor itself
        // asked for the redraw.
        redrawRequest = NoRedraw;
        pageFile(1).addSauce = false;
        setField(record.title, sizeof record.title, "Old title");
        setField(record.author, sizeof record.author, "Old author");
        setField(record.group, sizeof record.group, "Old group");
    }
    void TearDown() override {
        platform::setHost(nullptr);
        ConsoleTest::TearDown();
    }

    static void setField(char* field, std::size_t size, const std::string& text) {
        // Fills the whole fixed-width field with spaces, then copies the text over its start, with
        // no terminator, the way the record holds its fields.
        std::memset(field, ' ', size);
        std::memcpy(field, text.data(), text.size());
    }
    static std::string padded(const std::string& text, std::size_t size) {
        // text must be no longer than size; the result is the field as the record holds it after
        // padding.
        return text + std::string(size - text.size(), ' ');
    }

    void run(const std::string& script) {
        std::istringstream in(script);
        // The host is replaced on every run, so each script starts with no keys left over from a
        // previous run.
        platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
        editSauce(record);
    }
};

TEST_F(SauceEditorTest, KeysSelectAndEditTheFields) {
    struct Case {
        const char* script;
        const char* title;
        const char* author;
        const char* group;
        bool addSauce;
    };
    // In "key end\nkey up", End selects "add sauce" and Up goes back to the group field. PgDn then
    // PgUp lands on the title.
    const Case cases[] = {
        {"key esc", "Old title", "Old author", "Old group", false},
        // A typed character replaces the field; Enter edits from its text.
        {"text x\nkey enter\nkey esc", "x", "Old author", "Old group", false},
        {"key enter\ntext !\nkey enter\nkey esc", "Old title!", "Old author", "Old group", false},
        {"key down\ntext Bob\nkey enter\nkey esc", "Old title", "Bob", "Old group", false},
        {"key end\nkey up\ntext G\nkey enter\nkey esc", "Old title", "Old author", "G", false},
        {"key pgdn\nkey pgup\ntext T\nkey enter\nkey esc", "T", "Old author", "Old group", false},
        // Up stops at the title, Down at "add sauce".
        {"key up\ntext q\nkey enter\nkey esc", "q", "Old author", "Old group", false},
        {"key down\nkey down\nkey down\nkey down\nkey space\nkey esc", "Old title", "Old author", "Old group", true},
        {"key end\nkey enter\nkey enter\nkey esc", "Old title", "Old author", "Old group", false},
        // Space on a text field does nothing; Esc in the field keeps the text.
        {"key space\nkey esc", "Old title", "Old author", "Old group", false},
        {"key home\ntext new\nkey esc\nkey esc", "Old title", "Old author", "Old group", false},
        // Fields are cut to their size: 35 for the title, 20 for the others.
        {"text 1234567890123456789012345678901234567\nkey enter\nkey down\ntext abcdefghijklmnopqrstuvw\nkey enter\nkey esc",
         "12345678901234567890123456789012345", "abcdefghijklmnopqrst", "Old group", false},
    };
    for (const Case& c : cases) {
        // Each case edits the same record, so it is reset first.
        resetRecord();
        run(c.script);
        // Whole fields are compared, padding included, so text the editor leaves past the typed
        // part would show up here. In the last case 37 typed digits keep 35 and 23 letters keep
        // 20.
        EXPECT_EQ(std::string(record.title, 35), padded(c.title, 35)) << c.script;
        EXPECT_EQ(std::string(record.author, 20), padded(c.author, 20)) << c.script;
        EXPECT_EQ(std::string(record.group, 20), padded(c.group, 20)) << c.script;
        EXPECT_EQ(pageFile(1).addSauce, c.addSauce) << c.script;
        EXPECT_EQ(redrawRequest, FullRedraw);
    }
}

TEST_F(SauceEditorTest, EscapeInAFieldTurnsItsPaddingIntoSpaces) {
    // The title starts as all zero bytes with 0xFF after "Pad".
    std::memset(record.title, 0, sizeof record.title);
    std::memcpy(record.title, "Pad\xFF", 4);
    // Typing "y" and pressing Esc in the field keeps the old text; leaving turns both the 0xFF
    // byte and the zero bytes into spaces.
    run("text y\nkey esc\nkey esc");
    EXPECT_EQ(std::string(record.title, 35), padded("Pad", 35));
}

// The editor runs in 25 rows and gives the editor's screen mode back.
TEST_F(SauceEditorTest, LeavingRestoresTheScreenRows) {
    applyScreenMode(50);
    // An empty script makes the editor throw while waiting, which leaves the screen in the
    // editor's own 25 rows for the next check.
    EXPECT_THROW(run(""), platform::HostClosed);
    EXPECT_EQ(platform::video::textRows(), 25);
    run("key esc");
    // Escaping restores both the video mode and layout.screenRows to the 50 rows set before.
    EXPECT_EQ(platform::video::textRows(), 50);
    EXPECT_EQ(layout.screenRows, 50);
}

TEST_F(SauceEditorTest, ShowsLabelsValuesAndTheSelectionMarker) {
    // With addSauce set, the fourth value reads "yes".
    pageFile(1).addSauce = true;
    // The script ends while the editor waits, with "author" selected.
    EXPECT_THROW(run("key down"), platform::HostClosed);
    // Labels sit in column 3 on rows 3, 6, 9 and 12, and each value sits in column 5 one row below
    // its label.
    EXPECT_EQ(screenText(3, 3, 5), "title");
    EXPECT_EQ(screenText(3, 6, 6), "author");
    EXPECT_EQ(screenText(3, 9, 5), "group");
    EXPECT_EQ(screenText(3, 12, 9), "add sauce");
    EXPECT_EQ(attrAt(3, 3), 15);
    EXPECT_EQ(screenText(5, 4, 35), padded("Old title", 35));
    EXPECT_EQ(screenText(5, 7, 20), padded("Old author", 20));
    EXPECT_EQ(screenText(5, 10, 20), padded("Old group", 20));
    EXPECT_EQ(screenText(5, 13, 3), "yes");
    EXPECT_EQ(attrAt(5, 4), 7);
    EXPECT_EQ(screenText(9, 3, 1), " ");
    // Only the selected field's row shows the marker, after the end of its label and in attribute
    // 8; the other rows hold a space there.
    EXPECT_EQ(screenText(10, 6, 1), "\xAE");
    EXPECT_EQ(attrAt(10, 6), 8);
    EXPECT_EQ(screenText(9, 9, 1), " ");
    EXPECT_EQ(screenText(13, 12, 1), " ");
}

}  // namespace
