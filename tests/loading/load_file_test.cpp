#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "core/canvas.h"
#include "loading/load_file.h"
#include "platform/file_replace.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/video.h"
#include "core/page_store.h"
#include "console/text_helpers.h"

namespace {

class LoadFile : public ArtFixture {
protected:
    void TearDown() override {
        loadFileBrowser = nullptr;
        platform::file_replace::setFaultHook(nullptr);
        platform::setHost(nullptr);
        ArtFixture::TearDown();
    }
};

TEST_F(LoadFile, NamesGiveTheReaderAndThePageName) {
    struct Case {
        const char* file;
        const char* pageName;
    };
    const std::vector<Case> cases = {
        // The page's name is the file's own, exactly.
        {"pic.ans", "pic.ans"},   {"PIC.TXT", "PIC.TXT"},  {"PIC", "PIC"},
        {"PIC.XYZ", "PIC.XYZ"},   {"MY.PIC.TXT", "MY.PIC.TXT"}, {"LongFileName1.ans", "LongFileName1.ans"},
        {"\xc3\x84rger-\xe6\x97\xa5 \xc3\xbc.ans", "\xc3\x84rger-\xe6\x97\xa5 \xc3\xbc.ans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        canvasCell(5, 5) = Cell{'x', 0x4F};
        viewport = Viewport{3, 4, 5, 6};
        redrawRequest = NoRedraw;
        ASSERT_TRUE(loadFile(writeFile(c.file, "\x1b[1;34mHi")));
        EXPECT_EQ(canvasCell(1, 1), (Cell{'H', 9}));
        EXPECT_EQ(canvasCell(5, 5), blankCell) << "the page is cleared first";
        EXPECT_EQ(pageFile(currentPage).fileName, c.pageName);
        EXPECT_EQ(viewport.scrollX, 0);
        EXPECT_EQ(viewport.scrollY, 0);
        EXPECT_EQ(viewport.cursorX, 1);
        EXPECT_EQ(viewport.cursorY, 1);
        EXPECT_EQ(redrawRequest, FullRedraw);
    }
}

TEST_F(LoadFile, ReadOnlyFilesLoadAndRefusedNamesSayWhy) {
    // Readable but not writable: loads like any file.
    const std::string readOnly = writeFile("ro.ans", "X");
    ::chmod(readOnly.c_str(), 0444);
    ASSERT_TRUE(loadFile(readOnly));
    EXPECT_EQ(canvasCell(1, 1).ch, 'X');
    EXPECT_EQ(pageFile(currentPage).fileName, "ro.ans");

    ASSERT_EQ(::mkfifo(path("pipe.ans").c_str(), 0644), 0);
    struct Case {
        std::string name;
        std::string line;  // on the bottom row until a key is pressed (none: nothing is said)
    };
    const Case cases[] = {
        {std::string(), ""},
        {path("missing.ans"), "MISSING.ANS not loaded (not found) "},
        {dir.string(), " not loaded (is a directory) "},
        {path("pipe.ans"), "PIPE.ANS not loaded (not a file) "},
        // A name longer than the row: its end, and the reason.
        {path(std::string(90, 'n') + ".ans"), "\xAE" + std::string(51, 'N') + ".ANS not loaded (not found) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::video::clearScreen(7);
        std::istringstream keys("key space\n");
        platform::setHost(platform::makeHeadlessHost(platform::parseScript(keys)));
        canvasCell(1, 1) = Cell{'k', 7};
        pageFile(currentPage).fileName = "KEPT";
        EXPECT_FALSE(loadFile(c.name));
        EXPECT_EQ(canvasCell(1, 1), (Cell{'k', 7}));
        EXPECT_EQ(pageFile(currentPage).fileName, "KEPT");
        std::string row;
        for (int x = 0; x < 80; ++x) row += static_cast<char>(platform::video::cellAt(x, layout.bottomRow - 1).ch);
        const auto* host = dynamic_cast<platform::HeadlessHost*>(platform::host());
        if (!c.line.empty()) {
            EXPECT_NE(row.find(c.line), std::string::npos) << row;
            EXPECT_EQ(host->remaining(), 0u);
        } else {
            EXPECT_EQ(host->remaining(), 1u);
        }
    }
    platform::setHost(nullptr);
}

TEST_F(LoadFile, ShortMasksWithoutDirectoryOpenTheBrowser) {
    static std::string chosen;
    static int browserCalls;
    loadFileBrowser = [] {
        ++browserCalls;
        return chosen;
    };
    chosen = writeFile("chosen.ans", "C");
    browserCalls = 0;
    EXPECT_TRUE(loadFile("*.ANS"));
    EXPECT_EQ(browserCalls, 1);
    EXPECT_EQ(canvasCell(1, 1).ch, 'C');

    chosen.clear();
    EXPECT_FALSE(loadFile("?.ANS")) << "left without a choice";
    EXPECT_EQ(browserCalls, 2);

    // With a directory, or longer than 12 characters, the mask is tried as a name.
    EXPECT_FALSE(loadFile("C:\\ART\\*.ANS"));
    EXPECT_FALSE(loadFile("art/*.ans"));
    EXPECT_FALSE(loadFile("ABCDEFGHIJK.*"));
    EXPECT_EQ(browserCalls, 2);
}

TEST_F(LoadFile, FormatKeyReplacesTheExtension) {
    ASSERT_TRUE(loadFile(writeFile("data.bin", "\x1b[31mR"), "ans"));
    EXPECT_EQ(canvasCell(1, 1), (Cell{'R', 4}));
}

// A read that fails while a file loads (an I/O error) is a line on the
// prompt row; the editor goes on, whichever reader was reading.
TEST_F(LoadFile, AnIoErrorWhileReadingIsALineNotTheEnd) {
    static int readsLeft;
    platform::file_replace::setFaultHook([](platform::file_replace::Step step, const char*) {
        return step == platform::file_replace::Step::Read && readsLeft-- <= 0 ? EIO : 0;
    });
    const std::string files[] = {writeFile("pic.ans", std::string(100000, 'a')), writeFile("pic.bin", std::string(8000, 'b')),
                                 writeFile("pic.xb", std::string("XBIN\x1a\x50\x00\x19\x00\x00", 11) + std::string(4000, 'x'))};
    for (const std::string& name : files) {
        for (const int reads : {0, 1}) {
            SCOPED_TRACE(name + " after " + std::to_string(reads) + " reads");
            readsLeft = reads;
            platform::video::clearScreen(7);
            std::istringstream keys("key space\n");
            platform::setHost(platform::makeHeadlessHost(platform::parseScript(keys)));
            pageFile(currentPage).fileName = "KEPT";
            pageFile(currentPage).cut = CutPicture{};
            EXPECT_FALSE(loadFile(name));
            std::string row;
            for (int x = 0; x < 80; ++x) row += static_cast<char>(platform::video::cellAt(x, layout.bottomRow - 1).ch);
            EXPECT_NE(row.find("not loaded (read error: Input/output error)"), std::string::npos) << row;
            // A picture keeps its name, marked as not read whole; XBin's check
            // of its header fails before the page is touched.
            const bool pageTouched = !(name.ends_with(".xb") && reads == 0);
            EXPECT_EQ(pageFile(currentPage).fileName, pageTouched ? fileNamePart(name) : "KEPT");
            EXPECT_EQ(pageFile(currentPage).cut.readFailed, pageTouched);
            platform::setHost(nullptr);
        }
    }
    platform::file_replace::setFaultHook(nullptr);
}

// On Linux a name is exact: "a.ans" beside "A.ANS" is that file; a name of
// another case finds a file only where no exact one exists.
TEST_F(LoadFile, AnExactNameWinsOverOneOfAnotherCase) {
    writeFile("a.ans", "lower");
    writeFile("A.ANS", "UPPER");
    writeFile("only.ans", "only");
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"a.ans", "lower"}, {"A.ANS", "UPPER"}, {"ONLY.ANS", "only"}, {"Only.Ans", "only"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadFile(path(c.name)));
        EXPECT_EQ(lineText(1), c.text);
    }
}

}  // namespace
