/*
 * Drives the file browser through a headless feeder. Each test builds files in a private temporary
 * directory that is also the current directory, queues keys and typed text, runs browseFiles, and
 * checks both the name it returns and the screens the feeder recorded. The helpers read one
 * recorded screen by index, and text or attributes at a column and row. PageState snapshots the
 * page, look and view, so preview tests can show that previewing leaves them as they were. The
 * fixture restores the previous directory and releases the browser pool after each test.
 */
#include "loading/file_browser.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include "art_fixture.h"
#include "console/text_helpers.h"
#include "editing/dialog_fixture.h"
#include "loading/browser_list.h"
#include "loading/file_preview.h"
#include "loading/load_file.h"
#include "platform/hosts/headless_host.h"
#include "temporary_directory.h"
#include "core/page_store.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00, kF9 = 0x4300, kF10 = 0x4400, kEnd = 0x4F00,
                        kSpace = 0x3920, kHome = 0x4700, kDel = 0x53E0;

// Builds bytes to append to a picture: one marker byte, then the raw SauceRecord with its title
// padded by spaces and its author by zeros; the group is written over only for the length of the
// given string.
std::string sauceTail(const char* title, const char* author, const char* group) {
    SauceRecord record;
    std::memset(record.title, ' ', sizeof record.title);
    std::memset(record.author, 0, sizeof record.author);
    std::memcpy(record.title, title, std::strlen(title));
    std::memcpy(record.author, author, std::strlen(author));
    std::memcpy(record.group, group, std::strlen(group));
    return std::string("\x1A") + std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The browser in a private directory tree (the current directory meanwhile),
// with the program's default settings and a canvas to preview on.
class FileBrowser : public DialogTest {
protected:
    // Held in an optional so it is created after the previous directory is saved and destroyed
    // only after that directory is restored.
    std::optional<TemporaryDirectory> tree;
    fs::path previous;

    void SetUp() override {
        DialogTest::SetUp();
        platform::heap::reset(8'000'000);
        settings = defaultSettings();
        resetAll();
        allocateBrowserPool();
        makeCanvas(80, 100);
        previous = fs::current_path();
        tree.emplace();
        fs::current_path(tree->path);
    }
    void TearDown() override {
        fs::current_path(previous);
        // Reset after current_path is restored, so the tree is never removed while it is still the
        // current directory.
        tree.reset();
        freeBrowserPool();
        settings = Settings{};
        DialogTest::TearDown();
    }

    static void write(const fs::path& path, const std::string& bytes = "x") {
        // An empty parent means the file goes in the current directory; "." is passed instead so
        // create_directories gets a real path.
        fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    fs::path here() const { return fs::canonical(fs::current_path()); }
    fs::path at(const char* relative) const { return fs::canonical(tree->path / relative); }

    // Types the text into the name line, queues the keys that follow, then runs the browser; the
    // result is the chosen name, or empty when the browser is left.
    std::string browse(const std::string& typed, std::initializer_list<std::uint16_t> after) {
        feedText(typed);
        feed(after);
        return browseFiles();
    }
    // Screen i is the panel as drawn after i keys; at() throws when a test asks for more screens
    // than were recorded.
    const std::vector<Cell>& screen(std::size_t i) const { return feeder->screens.at(i); }
};

TEST_F(FileBrowser, PanelShowsDirectoriesSauceAndAttributes) {
    fs::create_directory("sub");
    write("plain.ans", "\x1b[31mplain");
    write("ro.ans", "read only");
    ::chmod("ro.ans", 0444);
    write("sauce.ans", "art" + sauceTail("Night City", "VORN", "KELPO"));
    // "..", "sub", "plain.ans", "ro.ans", "sauce.ans"
    feed({kDown, kDown, kDown, kDown, kF4, kUp, kUp, kUp, kF3, kF3, kEsc});
    // Eleven keys give screens 0 to 10. For example, screen 3 has ro.ans selected after three
    // Downs, and screen 5 is sauce.ans right after F4 turned descriptions on.
    EXPECT_EQ(browseFiles(), "");

    // Row 22 from column 10 is the 35-cell title field of the info panel; the size sits at column
    // 54 of row 22 and the attribute letters at column 69 of row 23.
    const auto title = [&](std::size_t i) { return savedText(screen(i), 10, 22, 35); };
    const std::string dots = "\xFA\xFA\xFA\xFA\xFA\xFA";
    EXPECT_EQ(title(0), "Directory" + std::string(26, '\xFA'));
    EXPECT_EQ(savedText(screen(0), 69, 23, 6), "\xFA\xFA\xFA\xFA" "D\xFA");
    EXPECT_EQ(title(2), "Disabled" + std::string(27, '\xFA'));
    EXPECT_EQ(savedText(screen(3), 69, 23, 6), "R\xFA\xFA\xFA\xFA" "A");
    // A set attribute letter is drawn in attribute 14 and an unset place in attribute 8.
    EXPECT_EQ(savedAttr(screen(3), 69, 23), 14);
    EXPECT_EQ(savedAttr(screen(3), 70, 23), 8);
    // ro.ans holds the nine bytes "read only", so its size field shows 9.
    EXPECT_EQ(savedText(screen(3), 54, 22, 9), "9" + std::string(8, '\xFA'));
    EXPECT_EQ(title(4), "Disabled" + std::string(27, '\xFA'));
    EXPECT_EQ(title(5), "Night City" + std::string(25, '\xFA')) << "F4 reads the record";
    EXPECT_EQ(savedText(screen(5), 10, 23, 20), "VORN" + std::string(16, '\xFA'));
    EXPECT_EQ(savedText(screen(5), 40, 23, 20), "KELPO" + std::string(15, '\xFA'));
    EXPECT_EQ(savedAttr(screen(5), 10, 22), 14);
    // Back on ro.ans with descriptions on, a file without a record shows Untitled and an empty
    // author field.
    EXPECT_EQ(title(6), "Untitled" + std::string(27, '\xFA'));
    EXPECT_EQ(savedText(screen(6), 10, 23, 20), std::string(20, '\xFA'));
    EXPECT_EQ(title(8), "Directory" + std::string(26, '\xFA'));
    // F3: no size, no attribute letters, and the selection back on "..".
    EXPECT_EQ(savedText(screen(9), 54, 22, 9), std::string(9, '\xFA'));
    EXPECT_EQ(savedText(screen(9), 69, 23, 7), " " + dots);
    // F3 again: the letters, and no dot left after them.
    EXPECT_EQ(savedText(screen(10), 69, 23, 7), "\xFA\xFA\xFA\xFA" "D\xFA ");
    // One F4 leaves descriptions on, and two F3 presses bring the info setting back to where it
    // began.
    EXPECT_EQ(settings.showSauceDescriptions, 1);
    EXPECT_EQ(settings.showFileInfo, 1);

    // The list: directories in colour 15, files in 7, the selection in 127;
    // the name line holds the selected name.
    EXPECT_EQ(savedText(screen(3), 1, 7, 16), " ..             ");
    EXPECT_EQ(savedAttr(screen(3), 2, 7), 15);
    EXPECT_EQ(savedAttr(screen(3), 2, 9), 7);
    EXPECT_EQ(savedText(screen(3), 1, 10, 15), " ro.ans        ");
    EXPECT_EQ(savedAttr(screen(3), 2, 10), 0x7F);
    EXPECT_EQ(savedAttr(screen(3), 2, 12), 3) << "beyond the last entry";
    EXPECT_EQ(savedText(screen(3), 13, 25, 8), "ro.ans  ");
    // The directory line is the current path with a drive prefix, backslashes and the mask, cut to
    // 80 columns by fitText.
    std::string directoryLine = "C:" + fs::current_path().string() + "/*.*";
    std::replace(directoryLine.begin(), directoryLine.end(), '/', '\\');
    EXPECT_EQ(savedText(screen(0), 1, 20, 80), fitText(directoryLine, 80));
}

TEST_F(FileBrowser, LongNamesAreCutInTheListAndWholeOnTheNameLine) {
    const std::string name = "a very long lower case file name for the browser.ans";
    const std::string longer = "z" + std::string(70, 'o') + "ng.ans";
    write(name);
    write(longer);
    // Sorted, the entries are "..", the name starting with "a", then the one starting with "z";
    // two Downs select the longer one.
    feed({kDown, kDown, kEnter});
    EXPECT_EQ(browseFiles(), longer);
    const std::vector<Cell>& shown = screen(1);
    // A name wider than the 14-cell column keeps 13 characters and a mark in the fourteenth.
    EXPECT_EQ(savedText(shown, 1, 8, 16), " " + name.substr(0, 13) + "\xAF ");
    EXPECT_EQ(savedText(shown, 13, 25, 68), fitText(name, 68)) << "whole up to the end of the row";
    // Beyond the row: its end after a mark.
    EXPECT_EQ(savedText(screen(2), 13, 25, 68), "\xAE" + longer.substr(longer.size() - 67));
}

// Names as Linux has them: UTF-8 shown in code page 437 (a stand-in where it
// lacks the letter), typed letters and spaces mapped back, a "\" in a name
// read as part of it.
TEST_F(FileBrowser, NamesInUtf8AreShownTypedAndLoaded) {
    const std::string cafe = "caf\xC3\xA9.ans";       // café.ans
    const std::string japanese = "\xE6\x97\xA5.ans";  // 日.ans
    write(cafe, "coffee");
    write(japanese);
    write("back\\slash.ans", "slash");
    write("my picture.ans", "spaced");
    settings.sortFiles = 1;
    feed({kEsc});
    browseFiles();
    std::vector<std::string> listed;
    // Rows 7 to 11 of the first screen hold the first five entries, 14 cells each from column 2.
    for (int row = 7; row <= 11; ++row) listed.push_back(savedText(screen(0), 2, row, 14));
    EXPECT_EQ(listed, (std::vector<std::string>{fitText("..", 14), fitText("back\\slash.ans", 14),
                                                 fitText("caf\x82.ans", 14), fitText("my picture.ans", 14),
                                                 fitText("\xA8.ans", 14)}));

    // Typed: é (code 130) and a space; the name line shows what was typed.
    feeder->screens.clear();
    // Typed in its code page 437 form, the name still finds the UTF-8 file, and the browser
    // returns the name as it is on disk.
    feedText("caf\x82.ans");
    feed({kEnter});
    EXPECT_EQ(browseFiles(), cafe);
    // Screen 8, after the eight typed characters, shows them on the name line with a blank after
    // them.
    EXPECT_EQ(savedText(screen(8), 13, 25, 9), "caf\x82.ans ");
    feedText("my picture.ans");
    feed({kEnter});
    EXPECT_EQ(browseFiles(), "my picture.ans");
    // Backspace takes the whole typed letter.
    feedText("caf\x82\x82");
    feed({kBackspace});
    feedText(".ans");
    feed({kEnter});
    EXPECT_EQ(browseFiles(), cafe);

    // Picked from the list, each loads.
    for (const auto& [moves, name, bytes] :
         {std::tuple{1, "back\\slash.ans", "slash"}, std::tuple{2, "caf\xC3\xA9.ans", "coffee"}}) {
        // Home goes back to the top each time, so the number of Downs picks the entry: one for the
        // backslash name, two for café.
        feed({kHome});
        for (int i = 0; i < moves; ++i) feed({kDown});
        feed({kEnter});
        const std::string chosen = browseFiles();
        EXPECT_EQ(chosen, name);
        ASSERT_TRUE(loadFile(chosen, "", false)) << chosen;
        // The first canvas cell is the first byte of the file's contents, which tells which file
        // was read.
        EXPECT_EQ(canvasCell(1, 1).ch, static_cast<std::uint8_t>(bytes[0])) << chosen;
    }
}

// F5 turns sorting off: the names come in the directory's own order; Del
// empties the name line as Backspace shortens it.
TEST_F(FileBrowser, SortingFollowsF5AndDelEmptiesTheNameLine) {
    std::vector<std::string> stored;
    // 7919 % 97 is 62, so the names run f0, f62, f27, f89, and so on; since 97 is prime and 62 is
    // not 0, all 24 numbers differ.
    for (int i = 0; i < 24; ++i) write("f" + std::to_string(i * 7919 % 97) + ".ans");
    for (const auto& entry : fs::directory_iterator(".")) stored.push_back(entry.path().filename().string());
    std::vector<std::string> sorted = stored;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_NE(stored, sorted) << "the file system keeps these names sorted: nothing to tell apart";
    settings.sortFiles = 1;

    // Screen 0 is drawn with sorting on and screen 1 after F5 with it off, so the two lists can be
    // compared.
    feed({kF5, kEsc});
    browseFiles();
    EXPECT_EQ(settings.sortFiles, 0);
    auto listed = [&](std::size_t screenNumber) {
        std::vector<std::string> names;
        for (int i = 1; i <= 24; ++i) {
            // The 24 files follow ".." in the list; each column is 16 cells wide starting at
            // column 2, and rows start at 7.
            const int column = i / kListRows, row = i % kListRows;  // entry 1 is ".."
            std::string text = savedText(screen(screenNumber), column * 16 + 2, row + 7, 14);
            // Cutting at the first space drops the padding after the name.
            names.push_back(text.substr(0, text.find(' ')));
        }
        return names;
    };
    EXPECT_EQ(listed(0), sorted);
    EXPECT_EQ(listed(1), stored);

    feeder->screens.clear();
    feedText("abc");
    feed({kDel, kEsc});
    browseFiles();
    // After three typed letters, screen 3 shows abc; screen 4, drawn after Del, shows the name
    // line blank.
    EXPECT_EQ(savedText(screen(3), 13, 25, 3), "abc");
    EXPECT_EQ(savedText(screen(4), 13, 25, 3), "   ");
}

TEST_F(FileBrowser, TypedNamesAreFilesDirectoriesMasksOrSearches) {
    write("LOGO.ANS");
    write("logo2.ans");
    write("art/pic.ans");
    fs::create_directories("art/deep");
    struct Case {
        const char* typed;
        const char* answer;     // empty: the browser stays open (Esc follows)
        const char* directory;  // where it ends, from the tree's top
        const char* mask;
    };
    // For example, "PIC" answers pic.ans although neither its case nor its extension match,
    // "LOGO*" becomes the mask LOGO*.* and stays in art, "..\\LOGO*" moves up to the tree's top
    // with that mask, and a bare "C:" changes neither directory nor mask.
    const std::vector<Case> cases = {
        {"pic.ans", "pic.ans", "art", "*.*"},
        {"PIC", "pic.ans", "art", "*.*"},
        {"..\\LOGO", "..\\LOGO.ANS", "art", "*.*"},
        {"nothing", "", "art", "*.*"},
        {"*.ANS", "", "art", "*.ANS"},
        {"LOGO*", "", "art", "LOGO*.*"},
        {"..\\LOGO*", "", ".", "LOGO*.*"},
        {"../logo*", "", ".", "LOGO*.*"},
        {"deep/*.ans", "", "art/deep", "*.ANS"},
        {"deep", "", "art/deep", "*.*"},
        {"deep\\", "", "art/deep", "*.*"},
        {"..", "", ".", "*.*"},
        {"C:", "", "art", "*.*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fs::current_path(tree->path / "art");
        currentFileMask = "*.*";
        feeder->screens.clear();
        // An empty answer means the browser stays open after Enter, so an Esc is queued to end it.
        const bool stays = *c.answer == '\0';
        const std::string answer = stays ? browse(c.typed, {kEnter, kEsc}) : browse(c.typed, {kEnter});
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(here(), at(c.directory));
        EXPECT_EQ(currentFileMask, c.mask);
        if (stays) {
            EXPECT_EQ(savedText(feeder->screens.back(), 13, 25, 42), std::string(42, ' ')) << "the name line empties";
            EXPECT_EQ(selectedEntry, 1);
        }
    }
}

TEST_F(FileBrowser, FunctionKeysStepAndSetTheMask) {
    write("LOGO.ANS");
    // Ten F9 presses give screens 1 to 10: screen 1 shows *.ANS and screen 10 is back at *.*.
    feed({kF9, kF9, kF9, kF9, kF9, kF9, kF9, kF9, kF9, kF9});
    feedText("LO");
    // Key by key: L and O are screens 11 and 12, and F10 is screen 13 with mask LO*.*. Then a,
    // ".", b and F10 reach screen 17 with the mask unchanged. Down and F10 then set *.* from the
    // listed name.
    feed({kF10});
    feedText("a.b");
    feed({kF10, kDown, kF10, kEsc});
    browseFiles();
    EXPECT_NE(savedText(screen(1), 1, 20, 80).find("*.ANS "), std::string::npos);
    EXPECT_NE(savedText(screen(10), 1, 20, 80).find("*.* "), std::string::npos) << "ten steps go round";
    EXPECT_NE(savedText(screen(13), 1, 20, 80).find("LO*.* "), std::string::npos);
    EXPECT_NE(savedText(screen(17), 1, 20, 80).find("LO*.* "), std::string::npos) << "a typed name with a dot: nothing";
    EXPECT_EQ(currentFileMask, "*.*") << "F10 on a listed name";
}

TEST_F(FileBrowser, AnEmptyListKeepsTheNameLineEmpty) {
    // The current directory is removed while the process is in it, so the browser lists nothing,
    // and every key, Enter and Space included, must leave the name line, list and title field
    // blank.
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(tree->path / "gone");
    feed({kDown, kEnd, kHome, kEnter, kSpace, kEsc});
    EXPECT_EQ(browseFiles(), "");
    for (const auto& shown : feeder->screens) {
        EXPECT_EQ(savedText(shown, 13, 25, 42), std::string(42, ' '));
        EXPECT_EQ(savedText(shown, 1, 7, 15), std::string(15, ' '));
        EXPECT_EQ(savedText(shown, 10, 22, 35), std::string(35, '\xFA'));
    }
}

// The page as a test can compare it: every canvas cell and what loading changes.
struct PageState {
    std::vector<Cell> cells;
    std::string name;
    std::string sauce;
    std::uint32_t dataSize;
    std::string look;
    Viewport view;

    // Copies the canvas rows, the page's file name, the raw bytes of its SauceRecord and of
    // activeLook, and the viewport, so a byte-level compare catches any change.
    static PageState now() {
        PageState state;
        for (int line = 1; line <= canvasLines; ++line)
            state.cells.insert(state.cells.end(), canvas[line], canvas[line] + canvasWidth);
        state.name = pageFile(currentPage).fileName;
        state.sauce.assign(reinterpret_cast<const char*>(&pageFile(currentPage).sauce), sizeof(SauceRecord));
        state.dataSize = pageFile(currentPage).dataSize;
        state.look.assign(reinterpret_cast<const char*>(&activeLook), sizeof activeLook);
        state.view = viewport;
        return state;
    }
    // The viewport is compared field by field: scroll and cursor, both axes.
    bool operator==(const PageState& other) const {
        return cells == other.cells && name == other.name && sauce == other.sauce && dataSize == other.dataSize &&
               look == other.look && view.scrollX == other.view.scrollX && view.scrollY == other.view.scrollY &&
               view.cursorX == other.view.cursorX && view.cursorY == other.view.cursorY;
    }
};

// Assembles a file for the .idf reader from a fixed header, four 16-bit words and two runs of fill
// bytes; the preview test expects its first cell to show I.
std::string icedrawFile() {
    std::string bytes = std::string("\x04" "1.4", 4) + std::string(8, '\0');
    // Appends w low byte first; word(1) appends the bytes 01 then 00.
    const auto word = [&](int w) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    };
    word('I' | 0x1E << 8);
    word(1);
    word(15918);
    word(' ' | 0x07 << 8);
    return bytes + std::string(4096, '\x55') + std::string(48, '\x11');
}

TEST_F(FileBrowser, APreviewLeavesThePageAsItWas) {
    write("pic.ans", "\x1b[1;31mA preview" + sauceTail("Previewed", "SOMEONE", "ELSE"));
    write("pic.idf", icedrawFile());
    for (const char* file : {"pic.ans", "pic.idf"}) {
        SCOPED_TRACE(file);
        clearCanvas();
        // Each part PageState compares is first set to a recognisable value, so a preview that
        // wrote to any of them would show.
        canvasCell(1, 1) = Cell{'k', 0x4E};
        canvasCell(80, 100) = Cell{'z', 0x17};
        pageFile(currentPage).fileName = "KEEP";
        std::memcpy(pageFile(currentPage).sauce.title, "Kept", 4);
        pageFile(currentPage).dataSize = 77;
        std::memset(&activeLook, 0x2A, sizeof activeLook);
        viewport = Viewport{0, 5, 3, 4};
        const PageState before = PageState::now();

        feeder->screens.clear();
        // Down, PgDn and Right move in the preview and Esc ends it; with the first drawing that
        // makes four screens.
        feed({kDown, kPgDn, kRight, kEsc});
        previewFile(file);
        ASSERT_EQ(feeder->screens.size(), 4u);
        EXPECT_EQ(savedText(screen(0), 1, 1, 1), file == std::string("pic.ans") ? "A" : "I") << "the file is shown";
        EXPECT_TRUE(PageState::now() == before);
    }
    feed({kEsc});
    // A file that cannot be opened draws nothing and reads no key, so the queued Esc is left over
    // and cleared by hand.
    previewFile("missing.ans");
    EXPECT_EQ(feeder->keys.size(), 1u) << "nothing shown for a file that cannot be opened";
    feeder->keys.clear();
}

TEST_F(FileBrowser, SpacePreviewsTheSelectedFileAndTheBrowserComesBack) {
    write("pic.ans", "\x1b[1;31mSHOWN");
    canvasCell(1, 1) = Cell{'k', 7};
    // Down selects pic.ans, Space previews it (screen 2), Esc returns to the browser, which draws
    // its frame again (screen 3), and Enter picks the file.
    feed({kDown, kSpace, kEsc, kEnter});
    EXPECT_EQ(browseFiles(), "pic.ans");
    EXPECT_EQ(savedText(screen(2), 1, 1, 5), "SHOWN");
    EXPECT_EQ(savedText(screen(3), 1, 25, 11), "File Name :") << "the frame is drawn again";
    // The preview drew the file only on screen; the page's own first cell is unchanged.
    EXPECT_EQ(canvasCell(1, 1), (Cell{'k', 7}));
}

TEST_F(FileBrowser, AltLWalksIntoADirectoryPreviewsAndLoadsInTheMainLoop) {
    SKIP_WITHOUT_CORPUS();
    fs::create_directory("corpus");
    for (const char* name : {"ELM.ANS", "FILE_ID.ANS", "INN.ANS"}) {
        const fs::path copy = fs::path("corpus") / name;
        fs::copy_file(fs::path(TESSARY_CORPUS_DIR) / name, copy);
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);  // read-only files are not loaded
    }
    // The expected cells come from loading the same file directly, before the canvas is replaced.
    ASSERT_TRUE(loadFile("corpus/FILE_ID.ANS"));
    const PageState file = PageState::now();
    clearCanvas();
    pageFile(currentPage).fileName.clear();
    put(1, 1, "my picture");

    // The main loop reaches the browser through this hook; it is cleared right after, so later
    // tests do not call it.
    loadFileBrowser = browseFiles;
    std::istringstream script(R"(
        key alt-l
        text corpus
        key enter      # into the directory: "..", ELM.ANS, FILE_ID.ANS, INN.ANS
        key down
        key down
        key space      # FILE_ID.ANS full-screen
        key pgdn
        key esc
        key enter      # load it
    )");
    platform::setHost(platform::makeHeadlessHost(platform::parseScript(script)));
    mainLoopPass();  // Alt+L runs the browser until Enter loads the file
    loadFileBrowser = nullptr;
    EXPECT_EQ(PageState::now().cells, file.cells) << "the page holds the file";
    EXPECT_EQ(pageFile(currentPage).fileName, "FILE_ID.ANS");
    // Entering corpus in the browser changed the process's current directory; the fixture's
    // teardown restores it.
    EXPECT_EQ(here(), at("corpus"));
}

}  // namespace
