// The conversion run end to end: the built program on copies of art files.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include "art_fixture.h"
#include "console/vga_look.h"
#include "core/sauce_record.h"
#include "program/program_files.h"
#include "temporary_directory.h"

namespace {

namespace fs = std::filesystem;

using Outcome = test_files::RunResult;  // output: what the run wrote to standard error

class BatchConvert : public TemporaryDirectoryTest {
protected:
    Outcome convert(const std::string& arguments) {
        return test_files::run(TESSARY_EXE, arguments, directory(), "", test_files::Collect::StandardError);
    }
    fs::path at(const std::string& name) const { return directory() / name; }
    void copyFromCorpus(const std::string& name) {
        fs::copy_file(fs::path(TESSARY_CORPUS_DIR) / name, at(name));
        fs::permissions(at(name), fs::perms::owner_write, fs::perm_options::add);
    }
    static int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
};

TEST_F(BatchConvert, EveryTargetFormatConvertsTheGoodFilesAndNamesTheBrokenOne) {
    SKIP_WITHOUT_CORPUS();
    const char* inputs[] = {"ELM.ANS", "bs-alove.xb", "SCREEN4.PCB", "HU-ERMAG.BIN"};
    for (const char* name : inputs) copyFromCorpus(name);
    writeFile(at("broken.xb"), std::string("XBIN\x1A\x50", 6));
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(directory())) before[entry.path().string()] = readFile(entry.path());

    using Check = std::function<bool(const std::string&)>;
    auto startsWith = [](std::string prefix) { return Check([=](const std::string& b) { return b.starts_with(prefix); }); };
    auto sized = [](std::size_t size) { return Check([=](const std::string& b) { return b.size() == size; }); };
    struct Target { const char* ext; const char* suffix; Check check; };
    const Target targets[] = {
        {"PNG", ".png", startsWith("\x89PNG\r\n")},
        {"utf8", ".utf8.ans", [](const std::string& b) { return b.find("\xE2\x96") != std::string::npos; }},
        {"ANS", ".ans", startsWith("\x1B[0m")},
        {"xb", ".xb", startsWith("XBIN\x1A")},
        {"TXT", ".txt", [](const std::string& b) { return b.find('\x1B') == std::string::npos && !b.empty(); }},
        {"BIN", ".bin", [](const std::string& b) { return !b.empty(); }},
        {"ADF", ".adf", [](const std::string& b) { return b[0] == 1 && b.size() > 4289; }},
        {"PCB", ".pcb", startsWith("@X07")},
        {"AN1", ".an1", startsWith("|16|07")},
        {"PAL", ".pal", sized(193)},
        {"FNT", ".fnt", sized(4097)},
        {"ASM", ".asm", [](const std::string& b) { return !b.empty(); }},
        {"PAS", ".pas", [](const std::string& b) { return !b.empty(); }},
        {"H", ".h", [](const std::string& b) { return !b.empty(); }},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.ext);
        const std::string out = std::string("out-") + target.ext;
        const Outcome run = convert(std::string("/CONVERT:") + target.ext + " -out:" + out +
                                " ELM.ANS bs-alove.xb broken.xb SCREEN4.PCB HU-ERMAG.BIN");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(lines(run.output), 1) << run.output;
        EXPECT_TRUE(run.output.starts_with("broken.xb: the XBin header is cut short")) << run.output;
        for (const char* name : {"ELM", "bs-alove", "SCREEN4", "HU-ERMAG"}) {
            const fs::path file = at(out) / (std::string(name) + target.suffix);
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_TRUE(target.check(readFile(file))) << file;
        }
        EXPECT_FALSE(fs::exists(at(out) / (std::string("broken") + target.suffix)));
    }
    for (const auto& [file, bytes] : before) EXPECT_EQ(readFile(file), bytes) << file;
}

TEST_F(BatchConvert, ExistingOutputsAreKeptUnlessForcedAndAnInputIsNeverReplaced) {
    writeFile(at("pic.ans"), "\x1B[1;33mHello\r\n");
    writeFile(at("pic.png"), "kept");
    Outcome run = convert("/CONVERT:PNG pic.ans");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(at("pic.png")), "kept");
    run = convert("/convert:png /FORCE pic.ans");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(readFile(at("pic.png")).starts_with("\x89PNG"));

    // pic.ans to ANS is pic.ans itself; other.bin's output is an input of the run.
    writeFile(at("other.bin"), std::string(160, 'x'));
    writeFile(at("other.ans"), "input");
    run = convert("/CONVERT:ANS /FORCE pic.ans other.bin other.ans");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(lines(run.output), 3) << run.output;
    EXPECT_EQ(readFile(at("pic.ans")), "\x1B[1;33mHello\r\n");
    EXPECT_EQ(readFile(at("other.ans")), "input");
}

TEST_F(BatchConvert, BadCommandLinesEndWithTheirOwnCode) {
    writeFile(at("pic.ans"), "x");
    for (const char* arguments : {"/CONVERT:XYZ pic.ans", "/CONVERT:PNG", "/CONVERT:PNG /BOGUS pic.ans"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(convert(arguments).exitCode, 3);
    }
    // An absolute path is a file, not an option; the output directory may be one too.
    EXPECT_EQ(convert("/CONVERT:UTF8 " + at("pic.ans").string()).exitCode, 0);
    EXPECT_TRUE(fs::exists(at("pic.utf8.ans")));
    EXPECT_EQ(convert("/CONVERT:UTF8 /OUT:" + at("out").string() + " pic.ans").exitCode, 0);
    EXPECT_TRUE(fs::exists(at("out") / "pic.utf8.ans"));
    const Outcome missing = convert("/CONVERT:PNG nothing.ans pic.ans");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.output.starts_with("nothing.ans: No such file")) << missing.output;
    EXPECT_TRUE(fs::exists(at("pic.png")));

    // A palette file brings no picture: the cells of the file before it do not show.
    writeFile(at("look.pal"), std::string(192, '\x10'));
    EXPECT_EQ(convert("/CONVERT:TXT pic.ans look.pal").exitCode, 0);
    EXPECT_EQ(readFile(at("look.txt")), "\x1A");
}

// Names and option text reach standard error with their control bytes shown
// as the glyphs the editor's screens show, never as bytes the terminal acts on.
TEST_F(BatchConvert, NamesAndOptionsArePrintedWithoutControlBytes) {
    const std::string name = "x\x1b]0;PWNED\x07\x1b[2J.xb";
    writeFile(at(name), "XBIN");
    const Outcome failed = convert("/CONVERT:PNG '" + name + "'");
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_TRUE(failed.output.starts_with("x\u2190]0;PWNED\u2022\u2190[2J.xb: ")) << failed.output;
    const Outcome bad = convert("'/CONVERT:PNG\x9b" "2J' '/B\x1b[2J' pic.ans");
    EXPECT_EQ(bad.exitCode, 3);
    for (const Outcome& run : {failed, bad})
        for (const char control : {'\x1b', '\x07', '\x9b'})
            EXPECT_EQ(run.output.find(control), std::string::npos) << run.output;
}

TEST_F(BatchConvert, ALongScrollerIsConvertedWhole) {
    std::string text;
    for (int line = 1; line <= 12000; ++line) text += "line " + std::to_string(line) + "\r\n";
    writeFile(at("long.ans"), text);
    const Outcome run = convert("/CONVERT:BIN long.ans");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string binary = readFile(at("long.bin"));
    ASSERT_EQ(binary.size(), 12000u * 160);
    EXPECT_EQ(binary.substr(11999 * 160, 20), std::string("l\x07i\x07n\x07" "e\x07 \x07" "1\x07" "2\x07" "0\x07" "0\x07" "0\x07", 20));
}

// The parts of an output the checks below read.
std::uint32_t bigEndian(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at]) << 24 | static_cast<std::uint8_t>(b[at + 1]) << 16 |
                                      static_cast<std::uint8_t>(b[at + 2]) << 8 | static_cast<std::uint8_t>(b[at + 3]));
}
int littleEndian16(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}
struct PngSize { std::uint32_t width, height; };
PngSize pngSize(const std::string& png) { return {bigEndian(png, 16), bigEndian(png, 20)}; }
struct XbinFields { int width, height, flags; };
XbinFields xbinFields(const std::string& xb) { return {littleEndian16(xb, 5), littleEndian16(xb, 7), static_cast<std::uint8_t>(xb[10])}; }
std::string withSauce(const std::string& picture, std::uint8_t dataType, std::uint8_t fileType, std::uint16_t width,
                      std::uint8_t flags) {
    SauceRecord record;
    record.dataType = dataType;
    record.fileType = fileType;
    record.tInfo1 = width;
    record.flags = flags;
    return picture + '\x1a' + std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
std::string xbinHeader(int width, int height, int fontHeight, int flags) {
    return std::string("XBIN\x1A", 5) + char(width & 0xFF) + char(width >> 8) + char(height & 0xFF) +
           char(height >> 8) + char(fontHeight) + char(flags);
}
// The record in the last 128 bytes of a file.
SauceRecord lastRecord(const std::string& file) {
    SauceRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    if (file.size() > sizeof record) std::memcpy(&record, file.data() + file.size() - sizeof record, sizeof record);
    return record;
}

constexpr std::uint8_t kIce = 1, kEightDots = 1 << 1;
constexpr int kXbinFont = 0x02, kXbinNonBlink = 0x08;

// Every picture at its own width (SAUCE width, XBin width) with the iCE and
// 8-dot choice of its SAUCE record, in every kind of output, cell by cell
// where the output holds cells.
TEST_F(BatchConvert, PicturesConvertAtTheirOwnWidthWithTheirSauceFlags) {
    std::string wideCells;  // 202 x 3, every cell another
    for (int l = 0; l < 3; ++l)
        for (int c = 0; c < 202; ++c) wideCells += {static_cast<char>('A' + c % 26), static_cast<char>(1 + c % 100)};
    writeFile(at("wide.bin"), withSauce(wideCells, 5, 101, 0, kIce));
    writeFile(at("wide.ans"), withSauce(std::string(260, 'x') + "Y", 1, 1, 250, kIce | kEightDots));
    std::string xbinCells(2 * 300 * 2, '\0');
    xbinCells.replace(xbinCells.size() - 2, 2, "Q\x4E");
    writeFile(at("wide.xb"), xbinHeader(300, 2, 16, 0) + xbinCells);
    for (const char* target : {"BIN", "PNG", "XB"}) {
        const Outcome run = convert(std::string("/CONVERT:") + target + " /OUT:out wide.bin");
        ASSERT_EQ(run.exitCode, 0) << target << ": " << run.output;
    }
    ASSERT_EQ(convert("/CONVERT:ANS /OUT:out wide.ans").exitCode, 0);

    EXPECT_EQ(readFile(at("out/wide.bin")).substr(0, wideCells.size()), wideCells) << "202 columns";
    EXPECT_EQ(lastRecord(readFile(at("out/wide.bin"))).fileType, 101) << "its record kept";
    EXPECT_EQ(pngSize(readFile(at("out/wide.png"))).width, 202u * 9);
    EXPECT_EQ(pngSize(readFile(at("out/wide.png"))).height, 3u * 16);
    XbinFields xb = xbinFields(readFile(at("out/wide.xb")));
    EXPECT_EQ(xb.width, 202);
    EXPECT_EQ(xb.height, 3);
    EXPECT_TRUE(xb.flags & kXbinNonBlink) << "iCE colours";

    const std::string ans = readFile(at("out/wide.ans"));
    EXPECT_EQ(std::count(ans.begin(), ans.end(), 'x'), 260);

    // wide.ans and wide.xb share their outputs' names with wide.bin: the run
    // above refused those, so they go through runs of their own.
    for (const char* target : {"BIN", "PNG", "XB"}) {
        const Outcome run = convert(std::string("/CONVERT:") + target + " /OUT:ans wide.ans");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const Outcome xbRun = convert(std::string("/CONVERT:") + target + " /OUT:xb wide.xb");
        ASSERT_EQ(xbRun.exitCode, 0) << xbRun.output;
    }
    EXPECT_EQ(pngSize(readFile(at("ans/wide.png"))).width, 250u * 8) << "8-dot letter spacing";
    EXPECT_EQ(pngSize(readFile(at("ans/wide.png"))).height, 2u * 16);
    xb = xbinFields(readFile(at("ans/wide.xb")));
    EXPECT_EQ(xb.width, 250);
    EXPECT_TRUE(xb.flags & kXbinNonBlink);
    const std::string ansBin = readFile(at("ans/wide.bin"));
    ASSERT_EQ(ansBin.size(), 2u * 250 * 2 + 129) << "its record kept";
    EXPECT_EQ(ansBin.substr(2 * 249, 2), "x\x07");
    EXPECT_EQ(ansBin.substr(2 * 259, 2), "x\x07") << "line 2, column 10";
    EXPECT_EQ(ansBin.substr(2 * 260, 2), "Y\x07") << "line 2, column 11";
    EXPECT_EQ(pngSize(readFile(at("xb/wide.png"))).width, 300u * 9);
    const std::string xbBin = readFile(at("xb/wide.bin"));
    ASSERT_EQ(xbBin.size(), 2u * 300 * 2 + 129) << "a record that says its 300 columns";
    EXPECT_EQ(xbBin.substr(2 * 599, 2), "Q\x4E");
    EXPECT_EQ(xbinFields(readFile(at("xb/wide.xb"))).width, 300);
}

// A conversion keeps the picture's size and its SAUCE record (title, width,
// the blank lines it counts); a picture of another width than 80 gets a
// record that says it; /NOSAUCE writes none, the size kept.
TEST_F(BatchConvert, PicturesKeepTheirSizeAndRecord) {
    std::string wide;  // 160 columns, 3 lines, no record
    for (int l = 0; l < 3; ++l) wide += std::string(159, 'w') + "W";
    writeFile(at("wide.ans"), wide);
    ASSERT_EQ(convert("/CONVERT:TXT /160 wide.ans").exitCode, 0);
    const SauceRecord wideRecord = lastRecord(readFile(at("wide.txt")));
    ASSERT_EQ(std::memcmp(wideRecord.id, "SAUCE", 5), 0) << "the record carries the width";
    EXPECT_EQ(wideRecord.tInfo1, 160);
    EXPECT_EQ(wideRecord.tInfo2, 3);
    ASSERT_EQ(convert("/CONVERT:BIN wide.txt").exitCode, 0) << "read back without /160";
    const std::string wideBin = readFile(at("wide.bin"));
    ASSERT_GE(wideBin.size(), 2u * 160 * 3);
    EXPECT_EQ(wideBin.substr(2 * 159, 2), "W") << "160 columns a line";
    EXPECT_EQ(wideBin.substr(2 * 479, 2), "W");

    SauceRecord counted;
    std::memcpy(counted.title, "Kept", 4);
    counted.dataType = 1;
    counted.fileType = 1;
    counted.tInfo1 = 80;
    counted.tInfo2 = 30;
    writeFile(at("counted.ans"), "one\r\ntwo\r\n\x1a" + std::string(reinterpret_cast<const char*>(&counted), sizeof counted));
    ASSERT_EQ(convert("/CONVERT:BIN counted.ans").exitCode, 0);
    const std::string bin = readFile(at("counted.bin"));
    ASSERT_EQ(bin.size(), 2u * 80 * 30 + 129) << "30 lines, the blank ones the record counts included";
    const SauceRecord kept = lastRecord(bin);
    EXPECT_EQ(std::string(kept.title, 4), "Kept");
    EXPECT_EQ(kept.dataType, 5);
    EXPECT_EQ(kept.fileType, 40);
    ASSERT_EQ(convert("/CONVERT:BIN /FORCE /NOSAUCE counted.ans").exitCode, 0);
    EXPECT_EQ(readFile(at("counted.bin")).size(), 2u * 80 * 30);
}

// A width no fixed canvas has, odd, beyond 160: drawn at that width.
TEST_F(BatchConvert, AnyWidthUpToTheSauceLimitConverts) {
    writeFile(at("odd.ans"), withSauce(std::string(203, 'o') + "p", 1, 1, 203, 0));
    ASSERT_EQ(convert("/CONVERT:BIN odd.ans").exitCode, 0);
    const std::string bin = readFile(at("odd.bin"));
    ASSERT_EQ(bin.size(), 2u * 203 * 2);
    EXPECT_EQ(bin.substr(2 * 203, 2), "p\x07");
    ASSERT_EQ(convert("/CONVERT:PNG odd.ans").exitCode, 0);
    EXPECT_EQ(pngSize(readFile(at("odd.png"))).width, 203u * 9);
}

// A picture taller than any fixed limit converts whole; XBin, whose header
// holds 16 bits of height, says it cannot.
TEST_F(BatchConvert, ATallPictureConvertsWholeAndXbinSaysItsLimit) {
    constexpr int kLines = 1'000'000;
    std::string text;
    for (int line = 1; line <= kLines; ++line) text += "\x1b[1;3" + std::to_string(line % 8) + "mline " + std::to_string(line) + "\r\n";
    writeFile(at("tall.ans"), text);
    for (const char* target : {"BIN", "UTF8"}) {
        const Outcome run = convert(std::string("/CONVERT:") + target + " tall.ans");
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
    // Each line in its colour, the last one too.
    ASSERT_EQ(fs::file_size(at("tall.bin")), kLines * 160ull);
    std::ifstream bin(at("tall.bin"), std::ios::binary);
    for (const int line : {1, 999'999, kLines}) {
        std::string expected;
        constexpr char kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // of ANSI colours 30-37
        for (char ch : "line " + std::to_string(line)) expected += {ch, static_cast<char>(8 | kPcColour[line % 8])};
        std::string cells(expected.size(), '\0');
        bin.seekg(static_cast<std::streamoff>(line - 1) * 160);
        bin.read(cells.data(), static_cast<std::streamsize>(cells.size()));
        EXPECT_EQ(cells, expected) << line;
    }
    const std::string utf8 = readFile(at("tall.utf8.ans"));
    EXPECT_EQ(std::count(utf8.begin(), utf8.end(), '\n'), kLines);
    const Outcome xb = convert("/CONVERT:XB tall.ans");
    EXPECT_EQ(xb.exitCode, 2);
    EXPECT_TRUE(xb.output.starts_with("tall.ans: an XBin picture has at most 65,535 lines; this picture is 80 columns by 1000000 lines"))
        << xb.output;
}

// A picture larger than the room a limit on the process leaves is refused
// before it is read, with the limit named: here a binary file of 16 GB and an
// XBin of 3 GB with its cells stored plain (sparse files: they take no disk)
// under a shell's address-space limit.
TEST_F(BatchConvert, ARefusalForMemoryNamesTheLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory: no address-space limit fits it";
#endif
    writeFile(at("huge.bin"), "");
    fs::resize_file(at("huge.bin"), 16ull << 30);
    writeFile(at("big.xb"), std::string("XBIN\x1a\xff\xff\xff\xff\x10\x00", 11));
    fs::resize_file(at("big.xb"), 3ull << 30);
    const Outcome run = test_files::run(TESSARY_EXE, "/CONVERT:ANS huge.bin big.xb", directory(), "ulimit -v 1500000;",
                                        test_files::Collect::StandardError);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    for (const char* file : {"huge.bin", "big.xb"}) {
        const std::string line = std::string(file) + ": the picture does not fit in the memory of the conversion (";
        const auto where = run.output.find(line);
        ASSERT_NE(where, std::string::npos) << run.output;
        EXPECT_EQ(run.output.compare(run.output.find(" MB", where), 48, " MB, set by the address-space limit (ulimit -v))"), 0)
            << run.output;
    }
    EXPECT_FALSE(fs::exists(at("huge.ans")));
    EXPECT_FALSE(fs::exists(at("big.ans")));
}

// An XBin output carries a font only when the picture has its own, and then
// its true glyphs; the editor's writers (ADF) write glyphs 7, 8 and 9 as the
// editor saves them: its interface glyphs.
TEST_F(BatchConvert, XbinFontsHoldThePicturesGlyphsAndAdfTheEditorsOwn) {
    writeFile(at("plain.ans"), "\x1b[1;31mred");
    std::string font(4096, '\0');
    for (int g = 0; g < 256; ++g) font[static_cast<std::size_t>(g) * 16 + 3] = static_cast<char>(g);
    std::string idf = std::string(12, '\0') + std::string("\x01\x00\x2F\x3E\x07\x1E", 6) + font + std::string(48, '\x11');
    writeFile(at("own.idf"), idf);
    ASSERT_EQ(convert("/CONVERT:XB plain.ans own.idf").exitCode, 0);
    const std::string plain = readFile(at("plain.xb"));
    EXPECT_FALSE(xbinFields(plain).flags & kXbinFont);
    EXPECT_EQ(plain.substr(11, 5), "\x82\x0C" "red") << "no palette, no font: the cells follow the header";
    const std::string own = readFile(at("own.xb"));
    ASSERT_TRUE(xbinFields(own).flags & kXbinFont);
    EXPECT_EQ(own.substr(11 + 48, 4096), font) << "glyphs 7, 8 and 9 included";

    ASSERT_EQ(convert("/CONVERT:ADF own.idf").exitCode, 0);
    std::uint8_t editors[4096];
    std::memcpy(editors, font.data(), sizeof editors);
    stampInterfaceGlyphs(editors);
    EXPECT_EQ(readFile(at("own.adf")).substr(193, 4096), std::string(reinterpret_cast<const char*>(editors), 4096));
}

// A worker converts file after file into one document: an XBin font goes
// with its own file only, not with the pictures the worker reads after it.
TEST_F(BatchConvert, AnXbinFontStaysWithItsFile) {
    std::string font(256 * 10, '\0');
    for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<char>(i * 7);
    std::string files;
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        writeFile(at("font" + n + ".xb"), xbinHeader(2, 1, 10, kXbinFont) + font + "A\x1f" "B\x1f");
        writeFile(at("plain" + n + ".ans"), "plain");
        files += " font" + n + ".xb plain" + n + ".ans";
    }
    for (const char* target : {"PNG", "XB"}) {
        const Outcome run = convert(std::string("/CONVERT:") + target + " /OUT:out" + files);
        ASSERT_EQ(run.exitCode, 0) << target << ": " << run.output;
    }
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        SCOPED_TRACE(n);
        EXPECT_EQ(pngSize(readFile(at("out/font" + n + ".png"))).height, 10u);
        EXPECT_EQ(pngSize(readFile(at("out/plain" + n + ".png"))).height, 16u) << "the standard font";
        EXPECT_TRUE(xbinFields(readFile(at("out/font" + n + ".xb"))).flags & kXbinFont);
        EXPECT_FALSE(xbinFields(readFile(at("out/plain" + n + ".xb"))).flags & kXbinFont);
    }
}

TEST_F(BatchConvert, CorpusPicturesKeepTheirLastLinesAndTheirCells) {
    SKIP_WITHOUT_CORPUS();
    copyFromCorpus("fil-farm.ans");
    copyFromCorpus("bs-alove.xb");
    copyFromCorpus("HU-ERMAG.BIN");
    ASSERT_EQ(convert("/CONVERT:XB /OUT:out fil-farm.ans bs-alove.xb HU-ERMAG.BIN").exitCode, 0);
    EXPECT_EQ(xbinFields(readFile(at("out/fil-farm.xb"))).height, 3065) << "the SAUCE record's bytes are text";
    EXPECT_EQ(xbinFields(readFile(at("out/HU-ERMAG.xb"))).width, 202);
    ASSERT_EQ(convert("/CONVERT:BIN /OUT:out bs-alove.xb").exitCode, 0);
    const std::string bin = readFile(at("out/bs-alove.bin"));
    const std::string twin = readFile(fs::path(TESSARY_CORPUS_DIR) / "bs-alove.bin");
    ASSERT_EQ(bin.size(), 80u * 59 * 2);
    int zeros = 0;
    for (std::size_t at = 0; at < bin.size(); at += 2)
        if (bin.compare(at, 2, twin, at, 2) != 0) {
            EXPECT_EQ(bin.substr(at, 2), std::string(1, '\0') + twin[at + 1]) << at / 2;
            ++zeros;
        }
    EXPECT_EQ(zeros, 9) << "the XBin's cells of character 0, kept";
}

// A conversion reads true-colour codes as the editor does: orange on a deep
// blue is brown on blue.
TEST_F(BatchConvert, TrueColourCodesReadAsTheNearestColours) {
    writeFile(at("true.ans"), "\x1b[1;255;128;0t\x1b[0;0;0;160tA");
    const Outcome run = convert("/CONVERT:BIN true.ans");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(at("true.bin")).substr(0, 2), "A\x16");
}

// Names are the Linux names given: the name a conversion checks is the name
// it writes, whatever the case of other files, and a backslash is part of
// the name.
TEST_F(BatchConvert, TheNameCheckedIsTheNameWritten) {
    const std::string logo = "\x1B[1;33mLogo\r\n";
    writeFile(at("LOGO.ANS"), logo);
    Outcome run = convert("/CONVERT:ANS LOGO.ANS");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(at("LOGO.ANS")), logo) << "the input is never its own output";
    EXPECT_TRUE(readFile(at("LOGO.ans")).starts_with("\x1B[0m"));

    // An output of another case is another file: it is written, the other kept.
    writeFile(at("pic.ans"), "\x1B[1;33mHello\r\n");
    writeFile(at("pic.PNG"), "kept");
    run = convert("/CONVERT:PNG pic.ans");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(at("pic.PNG")), "kept");
    EXPECT_TRUE(readFile(at("pic.png")).starts_with("\x89PNG"));

    // Two inputs whose names differ in case: two outputs, as the run counts them.
    writeFile(at("art.ANS"), "\x1B[1;33mA\r\n");
    std::string row(160, '\x07');
    row[0] = 'B';
    writeFile(at("ART.bin"), row);
    run = convert("/CONVERT:TXT art.ANS ART.bin");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(at("art.txt")).substr(0, 1), "A");
    EXPECT_EQ(readFile(at("ART.txt")).substr(0, 1), "B");
}

// Hostile and unusual names, each converted as the one file it names.
TEST_F(BatchConvert, AnyLegalNameConverts) {
    const std::string longStem(251, 'n');
    struct Case {
        std::string input, output;
    };
    const Case cases[] = {
        {"back\\slash.ans", "back\\slash.bin"},
        {"x\\..\\y.ans", "x\\..\\y.bin"},
        {"sp ace.ans", "sp ace.bin"},
        {"caf\xC3\xA9.ans", "caf\xC3\xA9.bin"},
        {"C:pic.ans", "C:pic.bin"},
        {"*.ans", "*.bin"},
        {"\x1B]0;title\x07.ans", "\x1B]0;title\x07.bin"},
        {longStem + ".ans", longStem + ".bin"},
        {std::string(240, 'm') + ".ans", std::string(240, 'm') + ".bin"},
    };
    writeFile(at("y.ans"), "\x1B[1;31mnot this one\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        writeFile(at(c.input), "Hi");
        const Outcome run = convert("/CONVERT:BIN '" + c.input + "'");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(readFile(at(c.output)).substr(0, 4), std::string("H\x07i\x07", 4));
    }
    EXPECT_FALSE(fs::exists(at("y.bin")));
    for (const auto& entry : fs::directory_iterator(directory()))
        EXPECT_EQ(entry.path().filename().string().find(".tessary-"), std::string::npos) << entry.path();
}

}  // namespace
