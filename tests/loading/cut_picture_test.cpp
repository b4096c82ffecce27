#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include "core/sauce_record.h"
#include "editing/dialog_fixture.h"
#include "loading/load_file.h"
#include "temporary_directory.h"
#include "core/page_store.h"

// A picture taller than the canvas, through the editor's own keys: the line
// after the load, the page's mark, what the quit prompt and the save result
// say, and what clears the mark.

namespace {

constexpr std::uint16_t kAltL = 0x2600, kAltS = 0x1F00, kAltX = 0x2D00, kAltC = 0x2E00, kAlt1 = 0x7800,
                        kAlt2 = 0x7900, kSpace = 0x3920;

// The file the browser answers with on Alt+L.
std::string browserAnswer;

class CutPictureTest : public DialogTest {
protected:
    std::optional<TemporaryDirectory> dir;
    std::filesystem::path previous;

    void SetUp() override {
        DialogTest::SetUp();
        dir.emplace();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir->path);
        settings = defaultSettings();
        makeCanvas(80, 1000);
        makePages(2);
        loadFileBrowser = [] { return browserAnswer; };
        writeLines("TALL.ANS", 3000);
        writeLines("FITS.ANS", 30);
    }
    void TearDown() override {
        loadFileBrowser = nullptr;
        std::filesystem::current_path(previous);
        dir.reset();
        DialogTest::TearDown();
    }

    static void writeLines(const char* name, int count) {
        std::ofstream out(name, std::ios::binary);
        for (int l = 1; l <= count; ++l) out << "\x1b[1;3" << l % 8 << "mline " << l << "\r\n";
    }

    // The keys through the main loop until they run out; the screen is then
    // the editor's as it waits for the next key.
    void session(std::initializer_list<std::uint16_t> codes, const std::string& typed = "") {
        feed(codes);
        feedText(typed);
        try {
            for (;;) mainLoopPass();
        } catch (const platform::HostClosed&) {
        }
    }
    void load(const char* name) {
        browserAnswer = name;
        session({kAltL});
    }
    // Saves the page as ANSI without preparation under name, answering a
    // question with the answer given; answers the two prompt rows as the
    // result waited for its key (without an answer to a question: as the
    // question waited for one, nothing saved).
    std::string save(const std::string& name, const std::string& answer = "") {
        feed({kAltS, kEnter, kEnter});
        feedText(name);
        feed({kEnter});
        feedText(answer);
        session({kSpace});
        const auto& screen = feeder->screens.back();
        return trimmed(savedText(screen, 1, 23, 80)) + "\n" + trimmed(savedText(screen, 1, 24, 80));
    }
    // The quit prompt's two rows, answered with "n".
    std::string quitPrompt() {
        session({kAltX}, "n");
        const auto& screen = feeder->screens.back();
        return trimmed(savedText(screen, 1, 23, 80)) + "\n" + trimmed(savedText(screen, 1, 24, 80));
    }
    static std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }
    static std::string bottomRow() { return trimmed(screenText(1, 24, 80)); }
};

TEST_F(CutPictureTest, TheLoadSaysItThePageIsMarkedUntilSavedUnderANewNameClearedOrLoadedAgain) {
    load("FITS.ANS");
    EXPECT_EQ(bottomRow(), "line 24") << "a picture that fits: nothing to tell";
    EXPECT_FALSE(pageFile(1).cut.cut());

    load("TALL.ANS");
    EXPECT_EQ(bottomRow(), "TALL.ANS: 3000 lines, 1000 loaded. /MAX gives room for more.");
    EXPECT_EQ(pageFile(1).cut.fileLines, 3000);
    EXPECT_EQ(pageFile(1).cut.keptLines, 1000);
    EXPECT_EQ(canvasCell(1, 1000).ch, 'l') << "the picture down to the canvas's last line";
    session({kPgDn});
    EXPECT_EQ(bottomRow(), "line 48") << "the line goes when the picture is drawn again";

    EXPECT_EQ(quitPrompt(), "Page 1 holds a cut picture (1000 of 3000 lines loaded)\nReally Quit (Y/n/s):");
    EXPECT_FALSE(quitRequested);

    // The mark is the page's own: it goes with it through a page switch.
    session({kAlt2});
    load("TALL.ANS");
    EXPECT_EQ(quitPrompt(), "Pages 1, 2 hold cut pictures (lines past the canvas not loaded)\nReally Quit (Y/n/s):");
    session({kAltC}, "y");
    EXPECT_FALSE(pageFile(2).cut.cut()) << "Alt+C clears the page";
    session({kAlt1});
    EXPECT_TRUE(pageFile(1).cut.cut());

    // Saved back under its own name, the file loses the lines past the canvas:
    // the save asks first, the result says so and the page stays marked.
    const auto tallBytes = std::filesystem::file_size("TALL.ANS");
    EXPECT_EQ(save("TALL"), "TALL.ANS has lines past the canvas that this save would drop: Replace it?\n[Y]Yes [N]No");
    EXPECT_EQ(std::filesystem::file_size("TALL.ANS"), tallBytes);
    const std::string sameName = save("TALL", "y");
    EXPECT_EQ(sameName,
              "Cut picture: lines 1001-3000 of the file loaded were not saved\n"
              "TALL.ANS saved using 1000 lines (" +
                  std::to_string(std::filesystem::file_size("TALL.ANS")) + " bytes)");
    EXPECT_TRUE(pageFile(1).cut.cut());
    EXPECT_EQ(save("PART").substr(0, 49), "Cut picture: this file holds lines 1-1000 of 3000");
    EXPECT_FALSE(pageFile(1).cut.cut()) << "saved under a new name";
    EXPECT_EQ(quitPrompt(), "line 47\nReally Quit (Y/n/s):");

    writeLines("TALL.ANS", 3000);
    load("TALL.ANS");
    ASSERT_TRUE(pageFile(1).cut.cut());
    load("FITS.ANS");
    EXPECT_FALSE(pageFile(1).cut.cut()) << "another file loaded into the page";
    EXPECT_EQ(bottomRow(), "line 24");
}

// A picture wider than the canvas (its SAUCE record gives the width): the
// canvas gets the first columns of each of its lines, and the load, the quit
// prompt and the save say so as they do for lines.
TEST_F(CutPictureTest, APictureWiderThanTheCanvasLoadsItsFirstColumnsAndSaysSo) {
    std::string cells;
    for (int l = 1; l <= 30; ++l)
        for (int c = 0; c < 202; ++c) cells += {static_cast<char>('A' + c % 26), static_cast<char>(l)};
    SauceRecord binary;
    binary.dataType = 5;
    binary.fileType = 101;
    std::ofstream("WIDE.BIN", std::ios::binary)
        << cells << '\x1a' << std::string(reinterpret_cast<const char*>(&binary), sizeof binary);
    load("WIDE.BIN");
    EXPECT_EQ(bottomRow(), "WIDE.BIN: 202 columns, 80 loaded.");
    for (int l : {1, 2, 30}) {
        EXPECT_EQ(canvasCell(1, l), (Cell{'A', static_cast<std::uint8_t>(l)})) << l;
        EXPECT_EQ(canvasCell(80, l), (Cell{static_cast<char>('A' + 79 % 26), static_cast<std::uint8_t>(l)})) << l;
    }
    EXPECT_EQ(canvasCell(1, 31), blankCell);
    EXPECT_EQ(quitPrompt(), "Page 1 holds a cut picture (80 of 202 columns loaded)\nReally Quit (Y/n/s):");
    // Over its own file (WIDE.ANS would be another file), once asked.
    EXPECT_EQ(save("WIDE.BIN", "y").substr(0, 67), "Cut picture: columns 81-202 of the file loaded were not saved\nWIDE.");

    // Wider and taller: both said, the text wrapping at the picture's width.
    SauceRecord text;
    text.dataType = 1;
    text.fileType = 1;
    text.tInfo1 = 120;
    {
        std::ofstream out("BOTH.ANS", std::ios::binary);
        out << std::string(130, 'x') << "Y\r\n";
        for (int l = 3; l <= 3000; ++l) out << "line " << l << "\r\n";
        out << '\x1a' << std::string(reinterpret_cast<const char*>(&text), sizeof text);
    }
    load("BOTH.ANS");
    EXPECT_EQ(bottomRow(), "BOTH.ANS: 120 columns, 80 loaded; 3000 lines, 1000 loaded.");
    EXPECT_EQ(canvasCell(11, 2).ch, 'Y') << "the line wraps at 120 columns";
    EXPECT_EQ(canvasCell(80, 1).ch, 'x');
    EXPECT_EQ(quitPrompt(),
              "Page 1 holds a cut picture (80 of 120 columns, 1000 of 3000 lines loaded)\nReally Quit (Y/n/s):");
    EXPECT_EQ(save("SMALL").substr(0, 75),
              "Cut picture: this file holds columns 1-80 of 120, lines 1-1000 of 3000\nSMAL");
    EXPECT_FALSE(pageFile(1).cut.cut());
}

}  // namespace
