#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "editing/prompts.h"
#include "loading/load_file.h"
#include "loading/sauce.h"
#include "platform/file_replace.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "program/command_dispatch.h"
#include "program/main_loop.h"
#include "save_dialog_fixture.h"
#include "saving/save_dialog.h"
#include "core/page_store.h"

namespace fs = std::filesystem;

namespace {

const std::string kFailureText = "Couldn't create that file (out of disk space?)";

// The whole page is its picture, which drawing grows over every cell but a
// blank one: so far a picture of no lines.
TEST_F(SaveDialogTest, WholePageRowsAreThePicturesLinesGrownOverAnythingButBlankCells) {
    struct Case {
        int column, line;
        Cell cell;
        int rows;
    };
    const Case cases[] = {
        {0, 0, {}, 0},              // empty page
        {80, 5, {'x', 7}, 5},       // last column counts
        {1, 7, {' ', 8}, 7},        // a space in dark grey is not blank
        {3, 25, {0, 7}, 25},        // character 0 is not a space
    };
    for (const Case& c : cases) {
        clearCanvas();
        if (c.line > 0) put(c.column, c.line, std::string(1, static_cast<char>(c.cell.ch)), c.cell.attr);
        const SaveChoice choice = prepareWholePageSave().choice;
        EXPECT_EQ(choice.region.rows, c.rows) << c.line;
        EXPECT_EQ(choice.region.left, 1);
        EXPECT_EQ(choice.region.top, 1);
        EXPECT_EQ(choice.region.width, 80);
        EXPECT_EQ(choice.format, SaveFormat::Ask);
        EXPECT_EQ(choice.videoPreparation, VideoPreparation::Ask);
        EXPECT_EQ(choice.imageId, "");
    }
}

TEST_F(SaveDialogTest, FileNamesGetTheDefaultExtensionWhenTheirNamePartHasNoFullStop) {
    struct Case {
        const char* typed;
        const char* extension;
        const char* written;   // path below the directory
        const char* shown;     // name on the result line
        const char* pageName;
    };
    const Case cases[] = {
        {"pic", "ANS", "pic.ANS", "PIC.ANS", "pic.ANS"},
        {"ART\\\\PIC", "ANS", "ART/PIC.ANS", "PIC.ANS", "PIC.ANS"},
        {"PIC.", "ANS", "PIC.", "PIC.", "PIC."},
        {"A.B\\\\PIC", "XYZ", "A.B/PIC.XYZ", "PIC.XYZ", "PIC.XYZ"},
        {"longername.ans", "ANS", "longername.ans", "LONGERNAME.ANS", "longername.ans"},
        {"art\\\\fine", "ANS", "ART/fine.ANS", "FINE.ANS", "fine.ANS"},  // directory found whatever its case
        {"ART/pic", "ANS", "ART/pic.ANS", "PIC.ANS", "pic.ANS"},  // "/" separates as "\" does
        {"A.B/Y.FNT", "ANS", "A.B/Y.FNT", "Y.FNT", "Y.FNT"},
    };
    fs::create_directory(dir / "ART");
    fs::create_directory(dir / "A.B");
    put(1, 1, "Hi");
    for (const Case& c : cases) {
        settings.extAnsi.set(c.extension);
        EXPECT_TRUE(saveAnsi(c.typed)) << c.typed;
        const fs::path written = dir / c.written;
        ASSERT_TRUE(fs::exists(written)) << c.typed;
        EXPECT_EQ(readFile(written.string()), "\x1b[0mHi\r\n\x1b[0m") << c.typed;
        EXPECT_EQ(resultText(), std::string(c.shown) + " saved using 1 lines (12 bytes)") << c.typed;
        EXPECT_EQ(pageFile(1).fileName, c.pageName) << c.typed;
        fs::remove(written);
    }
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"A.B", "ART"}));  // nothing left behind
}

TEST_F(SaveDialogTest, EnterOnAnEmptyFieldBringsUpThePreviousNameInTheCurrentDirectory) {
    fs::create_directory(dir / "sub");
    pageFile(1).fileName = "OLD";
    EXPECT_TRUE(dialog(prepareWholePageSave(), "key enter\nkey enter\nkey enter\nkey enter\nkey space\n"));
    EXPECT_TRUE(fs::exists(dir / "OLD.ANS"));
    // The previous name can be edited before it is accepted.
    EXPECT_TRUE(dialog(prepareWholePageSave(), "key enter\nkey enter\nkey enter\ntext X\nkey enter\nkey space\n"));
    EXPECT_TRUE(fs::exists(dir / "OLD.ANSX"));  // the name brought up is the page's file: OLD.ANS
    EXPECT_EQ(pageFile(1).fileName, "OLD.ANSX");
}

TEST_F(SaveDialogTest, EscapeAtAnyQuestionWritesNothing) {
    const std::string formats = "[A]Ansi [I]Ascii [B]Binary [X]XBin [D]ArtWorx [@]BBS [R]Source";
    const std::string languages = "[P]Pascal [A]Assembler [C]C/C++";
    const std::string contents = "[I]Image [P]Palette [F]Font [C]Complete";
    const std::string nameHint = "Press enter to save using previous filename.";
    struct Case {
        const char* script;
        std::string firstRow, secondRow;  // the prompt rows when the dialog ends
    };
    const Case cases[] = {
        {"key esc", "Save In Which Format:", formats},
        {"text z\nkey f1\nkey esc", "Save In Which Format:", formats},  // other keys are ignored
        {"text d\nkey esc", "Save In Which Format:", "[A]ArtWorx [P]Palette [F]Font"},
        {"text @\nkey esc", "Save In Which Format:", "[B]PCBoard[@] [P]Pipecode[|]"},
        {"text r\nkey esc", "Save In Which Format:", languages},
        {"text R\ntext c\nkey esc", "Save In Which Format:", contents},
        {"text a\nkey esc", "Video Preparation:", "[C]Clear screen [H]Home cursor [N]No preparation"},
        {"key enter\ntext q\nkey esc", "Video Preparation:", "[C]Clear screen [H]Home cursor [N]No preparation"},
        {"text r\ntext a\ntext i\ntext ab\nkey esc", "", "Enter Image ID [IMAGE]:"},
        {"key enter\ntext c\ntext pic\nkey esc", "Enter Filename [.ANS]:", nameHint},
        {"key enter\ntext h\nkey enter\nkey esc", "Enter Filename [.ANS]:", nameHint},  // after Enter on an empty field
        {"text @\ntext P\nkey esc", "Enter Filename [.AN1]:", nameHint},
        {"text x\nkey esc", "Enter Filename [.XB]:", nameHint},
    };
    settings.fileExistsAction = 1;
    writeFile("PIC.ANS", "old");
    pageFile(1).fileName = "PIC";
    put(1, 1, "new");
    for (const Case& c : cases) {
        EXPECT_FALSE(dialog(prepareWholePageSave(), c.script)) << c.script;
        EXPECT_EQ(firstPromptText(), c.firstRow) << c.script;
        EXPECT_EQ(resultText(), c.secondRow) << c.script;
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{"PIC.ANS"}) << c.script;
        EXPECT_EQ(readFile(path("PIC.ANS")), "old");
        EXPECT_EQ(pageFile(1).fileName, "PIC");
    }
    // The colours of a menu entry: grey brackets, white key, light grey name.
    EXPECT_FALSE(dialog(prepareWholePageSave(), "key esc"));
    EXPECT_EQ(platform::video::cellAt(0, layout.bottomRow - 1).attr, 8);
    EXPECT_EQ(platform::video::cellAt(1, layout.bottomRow - 1).attr, 15);
    EXPECT_EQ(platform::video::cellAt(3, layout.bottomRow - 1).attr, 7);
}

// Every format through its menu keys: the default extension, the writer, the
// SAUCE record (never after a palette or font file) and the result line.
TEST_F(SaveDialogTest, EachFormatIsWrittenUnderItsDefaultExtension) {
    struct Case {
        const char* keys;     // menu keys and answers before the file name
        const char* file;
        bool picture;         // "using N lines" on the result line
        bool sauce;           // a record at the end
        const char* contains;
    };
    const Case cases[] = {
        {"key enter\nkey enter", "PIC.ANS", true, true, "\x1b[0mHi"},
        {"text i", "PIC.TXT", true, true, "Hi\r\n"},
        {"text b", "PIC.BIN", true, true, "H\x07i\x07 \x07"},
        {"text x", "PIC.XB", true, true, "XBIN\x1a"},
        {"text d\nkey enter", "PIC.ADF", true, true, "\x01"},
        {"text d\ntext a", "PIC.ADF", true, true, "\x01"},
        {"text d\ntext p", "PIC.PAL", false, false, "\x01"},
        {"text d\ntext F", "PIC.FNT", false, false, "\x01"},
        {"text @\nkey enter", "PIC.PCB", true, true, "@X07Hi"},
        {"text @\ntext b", "PIC.PCB", true, true, "@X07Hi"},
        {"text @\ntext p", "PIC.AN1", true, true, "|16|07Hi"},
        {"text r\nkey enter\nkey enter\nkey enter", "PIC.PAS", true, true, "IMAGE: array[1..160]"},
        {"text r\ntext p\ntext c\ntext pas\nkey enter", "PIC.PAS", true, true, "PAS_FONT: array"},
        {"text r\ntext a\ntext p\ntext logo\nkey enter", "PIC.ASM", false, true, "LOGO_PAL LABEL BYTE"},
        {"text r\ntext a\ntext f\ntext x\nkey enter", "PIC.ASM", false, true, "X_FONT LABEL BYTE"},
        {"text r\ntext c\ntext i\ntext x1y\nkey enter", "PIC.H", true, true, "unsigned char XY [] = {"},
    };
    settings.extAscii.set("TXT");
    settings.extArtworx.set("ADF");
    settings.extPcboard.set("PCB");
    settings.extPipecode.set("AN1");
    settings.extAssembler.set("ASM");
    settings.extPascal.set("PAS");
    settings.extC.set("H");
    pageFile(1).addSauce = true;
    put(1, 1, "Hi");
    for (const Case& c : cases) {
        EXPECT_TRUE(dialog(prepareWholePageSave(), std::string(c.keys) + "\ntext PIC\nkey enter\nkey space\n")) << c.keys;
        const std::string file = readFile(path(c.file));
        EXPECT_NE(file.find(c.contains), std::string::npos) << c.keys;
        EXPECT_EQ(file.size() > 128 && file.compare(file.size() - 128, 5, "SAUCE") == 0, c.sauce) << c.keys;
        EXPECT_EQ(resultText(), std::string(c.file) + " saved " + (c.picture ? "using 1 lines " : "") + "(" +
                                    std::to_string(file.size()) + " bytes)")
            << c.keys;
        std::filesystem::remove(path(c.file));
    }
}

TEST_F(SaveDialogTest, PascalPicturesStopAt400Rows) {
    useCanvas(80, 450);
    put(1, 450, "end");
    settings.extPascal.set("PAS");
    for (const char* contents : {"i", "c"}) {
        const SaveRequest request = prepareWholePageSave();
        EXPECT_EQ(request.choice.region.rows, 450);
        EXPECT_TRUE(dialog(request, std::string("text r\ntext p\ntext ") + contents + "\nkey enter\ntext P\nkey enter\nkey space\n"));
        const std::string file = readFile(path("P.PAS"));
        EXPECT_NE(file.find("IMAGE_DEPTH=400;"), std::string::npos);
        EXPECT_EQ(resultText(), "P.PAS saved using 400 lines (" + std::to_string(file.size()) + " bytes)");
    }
}

TEST_F(SaveDialogTest, VideoPreparationChoosesTheHeader) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"key enter", "\x1b[0m"}, {"text n", "\x1b[0m"},
        {"text H", "\x1b[0m\x1b[0H"}, {"text c", "\x1b[0m\x1b[2J"}};
    for (const auto& [key, header] : cases) {
        EXPECT_TRUE(dialog(prepareWholePageSave(), std::string("text a\n") + key + "\ntext pic\nkey enter\nkey space\n"));
        EXPECT_EQ(readFile(path("pic.ANS")), header + "\x1b[0m") << key;
        EXPECT_EQ(resultText(), "PIC.ANS saved using 0 lines (" + std::to_string(header.size() + 4) + " bytes)");
    }
}

TEST_F(SaveDialogTest, ABlockIsSavedAtTheTopLeftOfACanvasWidePicture) {
    put(1, 1, "outside");
    put(3, 2, "ABCDEF");
    put(3, 3, "GHIJKL");
    EXPECT_TRUE(dialog(blockSaveRequest({3, 2, 4, 2}), "key enter\nkey enter\ntext blk\nkey enter\nkey space\n"));
    EXPECT_EQ(readFile(path("blk.ANS")), "\x1b[0mABCD\r\nGHIJ\r\n\x1b[0m");
    EXPECT_EQ(resultText(), "BLK.ANS saved using 2 lines (20 bytes)");
}

// The browser page counts a page saved only when its whole picture was
// written: not a block, a palette or a font, nor a save that failed.
TEST_F(SaveDialogTest, OnlyAWholePagePictureCountsThePageSaved) {
    struct Case {
        bool wholePage;
        const char* keys;
        bool saved;
    };
    const Case cases[] = {
        {true, "key enter\nkey enter\ntext PIC", true},
        {true, "text b\ntext PIC", true},
        {false, "key enter\nkey enter\ntext BLK", false},
        {true, "text d\ntext p\ntext PIC", false},
        {true, "text d\ntext F\ntext PIC", false},
        {true, "text b\ntext no/such/folder/PIC", false},
    };
    static int saves = 0;
    fileSaved = [](const std::string&, bool wholePicture) { saves += wholePicture; };
    put(1, 1, "Hi");
    for (const Case& c : cases) {
        saves = 0;
        dialog(c.wholePage ? prepareWholePageSave() : blockSaveRequest({1, 1, 2, 1}),
               std::string(c.keys) + "\nkey enter\nkey space\n");
        EXPECT_EQ(saves, c.saved ? 1 : 0) << c.keys;
    }
    fileSaved = nullptr;
}

TEST_F(SaveDialogTest, TheSauceRecordIsAppendedAndCounted) {
    put(1, 1, "Hi");
    pageFile(1).addSauce = true;
    EXPECT_TRUE(saveAnsi("pic"));
    const std::string file = readFile(path("pic.ANS"));
    ASSERT_EQ(file.size(), 12u + 1 + 128);
    EXPECT_EQ(file[12], '\x1a');
    SauceRecord record;
    std::memcpy(&record, file.data() + 13, sizeof record);
    EXPECT_EQ(std::string(record.id, 5), "SAUCE");
    EXPECT_EQ(std::uint32_t{record.fileSize}, 12u);
    EXPECT_EQ(std::uint16_t{record.tInfo2}, 1);
    EXPECT_EQ(resultText(), "PIC.ANS saved using 1 lines (141 bytes)");
}

TEST_F(SaveDialogTest, BackupsKeepThePreviousVersions) {
    struct Case {
        std::uint8_t action;
        std::vector<std::string> existing;  // files there before the saves ("v0")
        int saves;
        std::vector<std::pair<std::string, std::string>> expected;  // file -> version
        const char* typed = "PIC.ANS";
    };
    const Case cases[] = {
        {0, {}, 2, {{"PIC.ANS", "v2"}}},
        {1, {}, 3, {{"PIC.ANS", "v3"}, {"PIC.BAK", "v2"}}},
        {2, {}, 3, {{"PIC.ANS", "v3"}, {"PIC.BAK", "v1"}, {"PIC.BK1", "v2"}}},
        {2, {}, 4, {{"PIC.ANS", "v4"}, {"PIC.BAK", "v1"}, {"PIC.BK1", "v2"}, {"PIC.BK2", "v3"}}},
        // The backup takes the base name whatever the file's extension.
        {1, {"PIC.XYZ", "PIC.ANS"}, 1, {{"PIC.ANS", "v0"}, {"PIC.BAK", "v0"}, {"PIC.XYZ", "v1"}}, "PIC.XYZ"},
        // All nine sequential backups taken: no more backups.
        {2, {"PIC.ANS", "PIC.BAK", "PIC.BK1", "PIC.BK2", "PIC.BK3", "PIC.BK4", "PIC.BK5", "PIC.BK6", "PIC.BK7",
             "PIC.BK8", "PIC.BK9"},
         1,
         {{"PIC.ANS", "v1"}, {"PIC.BAK", "v0"}, {"PIC.BK1", "v0"}, {"PIC.BK2", "v0"}, {"PIC.BK3", "v0"},
          {"PIC.BK4", "v0"}, {"PIC.BK5", "v0"}, {"PIC.BK6", "v0"}, {"PIC.BK7", "v0"}, {"PIC.BK8", "v0"},
          {"PIC.BK9", "v0"}}},
    };
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        settings.fileExistsAction = c.action;
        for (const std::string& name : c.existing) writeFile(name, "\x1b[0mv0\r\n\x1b[0m");
        for (int save = 1; save <= c.saves; ++save) {
            put(1, 1, "v" + std::to_string(save));
            EXPECT_TRUE(saveAnsi(c.typed));
        }
        std::vector<std::string> names;
        for (const auto& [name, version] : c.expected) {
            names.push_back(name);
            EXPECT_EQ(readFile(path(name)), "\x1b[0m" + version + "\r\n\x1b[0m") << int(c.action) << " " << name;
        }
        EXPECT_EQ(filesIn(dir), names) << int(c.action) << " after " << c.saves;
    }
}

// A save that cannot be completed leaves the previous file and its backup as
// they were, leaves no temporary file behind and says so.
TEST_F(SaveDialogTest, AFileThatCannotBeCreatedLeavesEverythingAsItWas) {
    struct Case {
        const char* typed;
        void (*prepare)(const fs::path& dir);
        const char* reason;
    };
    const Case cases[] = {
        {"NODIR\\\\PIC", [](const fs::path&) {}, "no such directory"},
        {"PIC.ANS", [](const fs::path& d) {
             fs::permissions(d / "PIC.ANS", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
         }, "read-only file"},
        {"SUB", [](const fs::path& d) { fs::create_directory(d / "SUB.ANS"); }, "a directory"},
        // The backup's name is taken by a directory: no save without the backup.
        {"PIC.ANS", [](const fs::path& d) {
             fs::remove(d / "PIC.BAK");
             fs::create_directory(d / "PIC.BAK");
         }, "no backup made"},
    };
    settings.fileExistsAction = 1;
    put(1, 1, "new");
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        writeFile("PIC.ANS", "old");
        writeFile("PIC.BAK", "older");
        c.prepare(dir);
        const auto before = filesIn(dir);
        pageFile(1).fileName = "PIC";
        EXPECT_TRUE(saveAnsi(c.typed)) << c.typed;
        EXPECT_EQ(resultText(), kFailureText + ": " + c.reason) << c.typed;
        EXPECT_EQ(pageFile(1).fileName, "") << c.typed;
        EXPECT_EQ(filesIn(dir), before) << c.typed;
        EXPECT_EQ(readFile(path("PIC.ANS")), "old");
        if (fs::is_regular_file(dir / "PIC.BAK")) {
            EXPECT_EQ(readFile(path("PIC.BAK")), "older");
        }
        fs::permissions(dir / "PIC.ANS", fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST_F(SaveDialogTest, AShortWriteLeavesThePreviousFileAndBackupIntact) {
    settings.fileExistsAction = 1;
    pageFile(1).addSauce = true;
    for (int l = 1; l <= 25; ++l) put(1, l, std::string(79, 'x'), static_cast<std::uint8_t>(l % 2 ? 0x1F : 0x4E));
    writeFile("PIC.ANS", "old");
    writeFile("PIC.BAK", "older");
    pageFile(1).fileName = "PIC";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{1000, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        std::istringstream in("key enter\nkey enter\ntext PIC\nkey enter\nkey space\n");
        platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
        const SaveOutcome outcome = saveDialog(prepareWholePageSave());
        if (outcome == SaveOutcome::Cancelled) ::_exit(11);
        if (outcome != SaveOutcome::Failed) ::_exit(12);
        if (resultText() != kFailureText + ": file size limit reached") ::_exit(13);
        if (!pageFile(1).fileName.empty()) ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"PIC.ANS", "PIC.BAK"}));
    EXPECT_EQ(readFile(path("PIC.ANS")), "old");
    EXPECT_EQ(readFile(path("PIC.BAK")), "older");
}

// Alt+D and Alt+S through the real main loop, then the quit prompt's "S".
TEST_F(SaveDialogTest, AltDAltSAndTheQuitPromptRunTheDialogs) {
    keyHandlers = KeyHandlers{};
    installEditingHandlers();
    computeLayout();
    std::istringstream in(R"(
        text Hi
        key alt-d
        text My title
        key enter
        key pgdn
        key space       # add sauce
        key esc
        key alt-s
        key enter       # ANSI
        key enter       # no preparation
        text ART
        key enter
        key space       # after the result line
    )");
    platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
    EXPECT_THROW(for (;;) mainLoopPass(), platform::HostClosed);
    const std::string file = readFile(path("ART.ANS"));
    ASSERT_EQ(file.substr(0, 8), "\x1b[0mHi\r\n");
    ASSERT_GT(file.size(), 128u);
    EXPECT_EQ(file.substr(file.size() - 128, 5), "SAUCE");
    EXPECT_EQ(file.substr(file.size() - 128 + 7, 9), "My title ");
    EXPECT_EQ(pageFile(1).fileName, "ART.ANS");

    struct Case {
        const char* script;
        bool targetIsDirectory;  // the save fails
        bool quits;
    };
    const char* saveAndQuit = "key alt-x\ntext S\nkey enter\nkey enter\nkey enter\nkey enter\nkey space";
    const Case cases[] = {
        {"key alt-x\ntext s\nkey esc", false, false},
        // Enter on the empty name brings up ART, the next Enter accepts it.
        {saveAndQuit, false, true},
        // A failed save shows its line and stays in the editor, picture and all.
        {saveAndQuit, true, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(path("ART.ANS"));
        if (c.targetIsDirectory) fs::create_directory(path("ART.ANS"));
        quitRequested = false;
        std::istringstream quit(c.script);
        platform::setHost(platform::makeHeadlessHost(platform::parseScript(quit)));
        try {
            while (!quitRequested) mainLoopPass();
        } catch (const platform::HostClosed&) {
        }
        EXPECT_EQ(dynamic_cast<platform::HeadlessHost*>(platform::host())->remaining(), 0u) << c.script;
        EXPECT_EQ(quitRequested, c.quits) << c.script;
        EXPECT_EQ(fs::is_regular_file(path("ART.ANS")), c.quits) << c.script;
        EXPECT_EQ(canvasCell(1, 1).ch, 'H');
    }
    fs::remove_all(path("ART.ANS"));
    quitRequested = false;
    saveBeforeQuit = nullptr;
    keyHandlers = KeyHandlers{};
}

}  // namespace

namespace {

// A save killed just before the new file is renamed into place, after the
// backup: the picture's name still holds the previous picture, the backup
// holds it too, and the next save removes the temporary file left behind.
TEST_F(SaveDialogTest, ASaveKilledBeforeTheRenameLeavesTheNameHoldingThePicture) {
    settings.fileExistsAction = 1;
    put(1, 1, "new");
    writeFile("PIC.ANS", "old");
    writeFile("PIC.BAK", "older");
    pageFile(1).fileName = "PIC";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::file_replace::setFaultHook([](platform::file_replace::Step step, const char* target) {
            const std::string_view name = target;
            if (step == platform::file_replace::Step::Rename && name.ends_with("PIC.ANS")) ::_exit(9);
            return 0;
        });
        saveAnsi("PIC");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(readFile(path("PIC.ANS")), "old");
    EXPECT_EQ(readFile(path("PIC.BAK")), "old");
    EXPECT_EQ(filesIn(dir).size(), 3u);  // and the new file's temporary copy

    EXPECT_TRUE(saveAnsi("PIC"));
    EXPECT_EQ(readFile(path("PIC.ANS")).substr(0, 7), "\x1b[0mnew");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"PIC.ANS", "PIC.BAK"}));
}

// A failed save keeps its line and says why: the cause is on the same row.
TEST_F(SaveDialogTest, AFailedSaveSaysWhy) {
    using platform::file_replace::Step;
    struct Case {
        const char* label;
        Step step;    // the step that fails
        int error;    // with this error (0: none injected)
        const char* reason;
    };
    const Case cases[] = {
        {"read-only file", Step::Create, 0, "read-only file"},
        {"read-only directory", Step::Create, EACCES, "read-only directory"},
        {"read-only file system", Step::Create, EROFS, "read-only file system"},
        {"I/O error writing", Step::Write, EIO, "I/O error"},
        {"disk full", Step::Write, ENOSPC, "disk full"},
        {"I/O error syncing", Step::Sync, EIO, "I/O error"},
        {"I/O error renaming", Step::Rename, EIO, "I/O error"},
    };
    static Step failing;
    static int failure;
    platform::file_replace::setFaultHook([](Step step, const char*) { return step == failing ? failure : 0; });
    put(1, 1, "new");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (fs::exists(dir / "PIC.ANS")) fs::permissions(dir / "PIC.ANS", fs::perms::owner_write, fs::perm_options::add);
        writeFile("PIC.ANS", "old");
        if (c.error == 0)
            fs::permissions(dir / "PIC.ANS", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        failing = c.step;
        failure = c.error;
        EXPECT_TRUE(saveAnsi("PIC"));
        EXPECT_EQ(outcome, SaveOutcome::Failed);
        EXPECT_EQ(resultText(), kFailureText + ": " + c.reason);
        EXPECT_EQ(readFile(path("PIC.ANS")), "old");
        EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"PIC.ANS"})) << "the temporary file is removed";
    }
    platform::file_replace::setFaultHook(nullptr);
    fs::permissions(dir / "PIC.ANS", fs::perms::owner_write, fs::perm_options::add);
}

// A name that is no file while one of another spelling is: the save says
// which file it would replace and replaces it only when told to.
TEST_F(SaveDialogTest, ReplacingAFileOfAnotherSpellingIsAsked) {
    put(1, 1, "new");
    writeFile("notes.txt", "old");
    EXPECT_FALSE(dialog(prepareWholePageSave(), "key enter\nkey enter\ntext NOTES.TXT\nkey enter\ntext n\n"));
    EXPECT_EQ(firstPromptText(), "NOTES.TXT would replace notes.txt: Replace it?");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(readFile(path("notes.txt")), "old");

    EXPECT_TRUE(dialog(prepareWholePageSave(), "key enter\nkey enter\ntext NOTES.TXT\nkey enter\ntext y\nkey space\n"));
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"notes.txt"}));
    EXPECT_TRUE(readFile(path("notes.txt")).starts_with("\x1b[0mnew"));

    // The exact name is that file, asked nothing (on a page that holds no
    // file; on the page of notes.txt it is another spelling of the page's own).
    writeFile("NOTES.TXT", "upper");
    pageFile(1).fileName.clear();
    EXPECT_TRUE(dialog(prepareWholePageSave(), "key enter\nkey enter\ntext NOTES.TXT\nkey enter\nkey space\n"));
    EXPECT_TRUE(readFile(path("NOTES.TXT")).starts_with("\x1b[0mnew"));
    EXPECT_TRUE(readFile(path("notes.txt")).starts_with("\x1b[0mnew"));
}

// A page whose file holds more than the page (cut at the canvas, or read up
// to a failure) asks before a save of the whole page replaces that file:
// Esc or N writes nothing, Enter or Y replaces it; once the file holds the
// page, a save over it asks nothing more.
TEST_F(SaveDialogTest, SavingOverAFileThatHoldsMoreThanThePageIsAsked) {
    struct Case {
        CutPicture cut;
        const char* question;
    };
    const Case cases[] = {
        {{.fileLines = 3000, .keptLines = 25}, "TALL.ANS has lines past the canvas that this save would drop: Replace it?"},
        {{.fileColumns = 202, .keptColumns = 80},
         "TALL.ANS has columns past the canvas that this save would drop: Replace it?"},
        {{.fileLines = 3000, .keptLines = 25, .fileColumns = 202, .keptColumns = 80},
         "TALL.ANS has columns and lines past the canvas this save drops: Replace it?"},
        {{.readFailed = true}, "TALL.ANS was not read whole (read error): Replace it?"},
    };
    const std::string enterTheName = "key enter\nkey enter\nkey enter\nkey enter\n";
    put(1, 1, "new");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        writeFile("TALL.ANS", "old");
        pageFile(1).fileName = "TALL.ANS";
        pageFile(1).cut = c.cut;
        for (const char* no : {"key esc\n", "text n\n"}) {
            EXPECT_FALSE(dialog(prepareWholePageSave(), enterTheName + no));
            EXPECT_EQ(firstPromptText(), c.question);
            EXPECT_EQ(readFile(path("TALL.ANS")), "old");
            EXPECT_EQ(pageFile(1).cut, c.cut);
        }
        EXPECT_TRUE(dialog(prepareWholePageSave(), enterTheName + "key enter\nkey space\n"));
        EXPECT_TRUE(readFile(path("TALL.ANS")).starts_with("\x1b[0mnew"));
        EXPECT_TRUE(pageFile(1).cut.savedOver);
        EXPECT_EQ(pageFile(1).cut.cut(), c.cut.cut()) << "the page still holds a cut picture";
        writeFile("TALL.ANS", "old");
        EXPECT_TRUE(dialog(prepareWholePageSave(), enterTheName + "key space\n")) << "asked once";
        EXPECT_TRUE(readFile(path("TALL.ANS")).starts_with("\x1b[0mnew"));

        // A block, a file that is gone, another name: nothing to ask.
        pageFile(1).cut = c.cut;
        EXPECT_TRUE(dialog(blockSaveRequest({1, 1, 3, 1}), "key enter\nkey enter\ntext TALL\nkey enter\nkey space\n"));
        fs::remove(dir / "TALL.ANS");
        EXPECT_TRUE(dialog(prepareWholePageSave(), enterTheName + "key space\n"));
        pageFile(1).cut = c.cut;
        EXPECT_TRUE(dialog(prepareWholePageSave(), "key enter\nkey enter\ntext OTHER\nkey enter\nkey space\n"));
        EXPECT_EQ(pageFile(1).cut, CutPicture{}) << "the page holds its new file whole";
        EXPECT_EQ(pageFile(1).fileName, "OTHER.ANS");
    }

    // Y answers too; a long name gives up its start so that the question shows.
    const std::string longName = "key enter\nkey enter\ntext longername-of-a-picture.ans\nkey enter\n";
    pageFile(1).fileName = "longername-of-a-picture.ans";
    pageFile(1).cut = cases[0].cut;
    writeFile("longername-of-a-picture.ans", "old");
    EXPECT_FALSE(dialog(prepareWholePageSave(), longName + "text n\n"));
    EXPECT_EQ(firstPromptText(), "\xAE-picture.ans has lines past the canvas that this save would drop: Replace it?");
    EXPECT_TRUE(dialog(prepareWholePageSave(), longName + "text y\nkey space\n"));
    EXPECT_TRUE(readFile(path("longername-of-a-picture.ans")).starts_with("\x1b[0mnew"));
}

// Enter on the empty field brings up the page's own file name as it was
// loaded or last saved, whatever its case, length and bytes (with the
// format's extension where the format is another); a name that is another
// spelling of it and names another file is asked about.
TEST_F(SaveDialogTest, TheProposedNameIsThePagesOwnAndAnotherSpellingOfItIsAsked) {
    const std::string enterTwice = "key enter\nkey enter\nkey enter\nkey enter\nkey space\n";
    writeFile("a.ans", "lower");
    writeFile("A.ANS", "upper");
    ASSERT_TRUE(loadFile(path("a.ans")));
    put(1, 1, "new");
    EXPECT_TRUE(dialog(prepareWholePageSave(), enterTwice));
    EXPECT_TRUE(readFile(path("a.ans")).starts_with("\x1b[0mnewer"));
    EXPECT_EQ(readFile(path("A.ANS")), "upper");

    // Typed, the other spelling is that other file: asked, kept on N.
    EXPECT_FALSE(dialog(prepareWholePageSave(), "key enter\nkey enter\ntext A\nkey enter\ntext n\n"));
    EXPECT_EQ(firstPromptText(), "A.ANS is not the page's a.ans: Replace it?");
    EXPECT_EQ(readFile(path("A.ANS")), "upper");
    EXPECT_EQ(pageFile(1).fileName, "a.ans");
    EXPECT_TRUE(dialog(prepareWholePageSave(), "key enter\nkey enter\ntext A\nkey enter\ntext y\nkey space\n"));
    EXPECT_TRUE(readFile(path("A.ANS")).starts_with("\x1b[0mnew"));
    EXPECT_EQ(pageFile(1).fileName, "A.ANS");

    struct Case {
        std::string own;      // the page's file name
        std::string script;   // the format's keys
        std::string written;  // the file Enter, Enter writes
    };
    const std::string utf8 = "\xc3\x84rger-\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xc3\xbcn\xc3\xaf";
    const Case cases[] = {
        {"a-very-long-name.ans", "key enter\nkey enter\n", "a-very-long-name.ans"},
        {utf8 + ".ans", "key enter\nkey enter\n", utf8 + ".ans"},
        {"Mixed.Ans", "key enter\nkey enter\n", "Mixed.Ans"},
        {"LOGO", "key enter\nkey enter\n", "LOGO.ANS"},
        {"pic.bin", "key enter\nkey enter\n", "pic.ans"},       // another format's extension
        {"my.pic.ans", "text b\n", "my.pic.bin"},
        {"PIC.ANS", "text b\n", "PIC.BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        pageFile(1).fileName = c.own;
        EXPECT_TRUE(dialog(prepareWholePageSave(), c.script + "key enter\nkey enter\nkey space\n"));
        EXPECT_EQ(outcome, SaveOutcome::Written) << resultText();
        EXPECT_TRUE(fs::is_regular_file(dir / c.written));
        EXPECT_EQ(pageFile(1).fileName, c.written);
    }
}

// Saving through a symbolic link writes the file it names; the link stays,
// and the backup holds the previous picture, not a second link.
TEST_F(SaveDialogTest, ASaveThroughALinkWritesItsTarget) {
    settings.fileExistsAction = 1;
    put(1, 1, "new");
    fs::create_directory(dir / "real");
    writeFile("real/art.ans", "old");
    fs::create_symlink("real/art.ans", dir / "LINK.ANS");
    EXPECT_TRUE(saveAnsi("LINK"));
    EXPECT_EQ(outcome, SaveOutcome::Written) << resultText();
    EXPECT_TRUE(fs::is_symlink(dir / "LINK.ANS"));
    EXPECT_TRUE(readFile(path("real/art.ans")).starts_with("\x1b[0mnew"));
    EXPECT_FALSE(fs::is_symlink(dir / "LINK.BAK"));
    EXPECT_EQ(readFile(path("LINK.BAK")), "old");
    EXPECT_EQ(filesIn(dir / "real"), (std::vector<std::string>{"art.ans"}));
}

}  // namespace
