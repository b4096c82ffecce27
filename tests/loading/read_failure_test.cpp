// A disk that fails part-way through a file: the read before the failing
// place comes back short, the next one fails. Every reader says so, the page
// keeps what was read and is marked, and a conversion fails the file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include "art_fixture.h"
#include "core/canvas.h"
#include "console/text_helpers.h"
#include "core/page_store.h"
#include "loading/load_file.h"
#include "platform/dos.h"
#include "platform/failing_reads.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/video.h"
#include "program/batch_convert.h"
#include "program/program_files.h"

namespace {

class ReadFailure : public ArtFixture {
protected:
    void TearDown() override {
        platform::setHost(nullptr);
        platform::dos::setOwnExecutable("");
        ArtFixture::TearDown();
    }

    static std::string bottomRow() {
        std::string row;
        for (int x = 0; x < 80; ++x) row += static_cast<char>(platform::video::cellAt(x, layout.bottomRow - 1).ch);
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }

    // 500 lines of the text stream: the colour code, then 78 letters.
    static std::string textLines(const std::string& colourCode) {
        std::string text;
        for (int l = 0; l < 500; ++l) text += colourCode + std::string(78, static_cast<char>('a' + l % 26)) + "\r\n";
        return text;
    }
    // 500 lines of 80 cells, 'C' in white on blue.
    static std::string cells() {
        std::string bytes;
        for (int i = 0; i < 80 * 500; ++i) bytes += "C\x1F";
        return bytes;
    }
};

// Each reader meets the failing place past its first block (or inside the
// header, the palette or font table, the SAUCE record): the load ends with
// its line, a picture keeps what came before under the file's name, marked
// as not read whole.
TEST_F(ReadFailure, EveryReaderSaysSoAndThePageIsMarked) {
    useCanvas(80, 1000);
    SauceRecord sauce;
    sauce.dataType = 1;
    sauce.fileType = 1;
    sauce.tInfo1 = 80;
    const std::string artworxHeader = std::string(1, '\1') + std::string(192, '\x10') + std::string(4096, '\x55');
    const std::string xbinHeader("XBIN\x1A\x50\x00\xF4\x01\x10\x00", 11);  // 80 by 500
    std::string icedraw = "\x04" "1.4" + std::string(8, '\0');
    for (int i = 0; i < 15919; ++i) icedraw += "I\x1E";
    icedraw += std::string(4096 + 48, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        off_t failingPlace;
        bool marked;                // the page holds what was read, marked (else it is as it was)
        std::optional<Cell> first;  // the first cell as the page keeps it (a picture read past its first block)
    };
    const Case cases[] = {
        {"PIC.ANS", textLines("\x1b[1;31m"), 20000, true, Cell{'a', 0x0C}},
        {"PIC.TXT", textLines(""), 20000, true, Cell{'a', 7}},
        {"PIC.PCB", textLines("@X1E"), 20000, true, Cell{'a', 0x1E}},
        {"PIC.AN1", textLines("|14"), 20000, true, Cell{'a', 0x0E}},
        {"SAUCE.ANS", textLines("") + '\x1a' + record(sauce), 40001 + 64, true, std::nullopt},
        {"PIC.BIN", cells(), 20000, true, Cell{'C', 0x1F}},
        {"PIC.ADF", artworxHeader + cells(), 4289 + 20000, true, Cell{'C', 0x1F}},
        {"HEADER.ADF", artworxHeader + cells(), 1000, true, std::nullopt},
        {"PIC.IDF", icedraw, 20000, true, Cell{'I', 0x1E}},
        {"PIC.XB", xbinHeader + cells(), 70000, true, Cell{'C', 0x1F}},
        {"HEADER.XB", xbinHeader + cells(), 5, false, std::nullopt},  // refused before the page is touched
        {"PIC.PAL", std::string(192, '\x20'), 100, false, std::nullopt},
        {"PIC.FNT", std::string(4096, '\x7E'), 2000, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = writeFile(c.name, c.bytes);
        ASSERT_TRUE(loadFile(file)) << "whole, the file loads";

        ASSERT_TRUE(platform::failing_reads::failAt(file, c.failingPlace, EIO));
        pageFile(currentPage).fileName = "KEPT";
        pageFile(currentPage).cut = CutPicture{.fileLines = 3000, .keptLines = 1000};
        platform::video::clearScreen(7);
        std::istringstream keys("key space\n");
        platform::setHost(platform::makeHeadlessHost(platform::parseScript(keys)));
        EXPECT_FALSE(loadFile(file));
        EXPECT_EQ(bottomRow(), std::string(c.name) + " not loaded (read error: Input/output error)");
        EXPECT_EQ(dynamic_cast<platform::HeadlessHost*>(platform::host())->remaining(), 0u);
        if (c.marked) {
            EXPECT_EQ(pageFile(currentPage).fileName, c.name);
            EXPECT_EQ(pageFile(currentPage).cut, CutPicture{.readFailed = true});
            EXPECT_EQ(canvasCell(1, 1), c.first.value_or(blankCell));
            EXPECT_EQ(canvasCell(1, 500), blankCell) << "the lines past the failing place stay blank";
        } else {
            EXPECT_EQ(pageFile(currentPage).fileName, "KEPT");
            EXPECT_EQ(pageFile(currentPage).cut.fileLines, 3000);
        }
        platform::setHost(nullptr);
        platform::failing_reads::reset();
    }
}

// A conversion fails the file that cannot be read whole, with its line and
// exit code 2, and writes nothing for it.
TEST_F(ReadFailure, AConversionFailsTheFile) {
    platform::dos::setOwnExecutable(test_files::copyProgram(dir).string());
    const std::string file = writeFile("pic.ans", textLines("\x1b[1;31m"));
    ASSERT_TRUE(platform::failing_reads::failAt(file, 20000, EIO));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int errors = ::open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errors, STDERR_FILENO);
        ::alarm(60);
        runConversion({"/CONVERT:BIN", "pic.ans"});
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kSomeFailed);
    EXPECT_EQ(readFile(dir / "errors"), "pic.ans: read error: Input/output error\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pic.bin"));
}

}  // namespace
