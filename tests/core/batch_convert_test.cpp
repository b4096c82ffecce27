// The conversion run end to end: the built program on copies of art files.
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include "art_fixture.h"
#include "core/program_files.h"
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
        {"BIN", ".bin", [](const std::string& b) { return b.size() % 160 == 0 && !b.empty(); }},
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
