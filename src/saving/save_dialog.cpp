#include "saving/save_dialog.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/line_input.h"
#include "console/menu.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/sauce.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "saving/sauce_writer.h"
#include "saving/save_format.h"
#include "saving/save_writers.h"

void (*fileSaved)(const std::string& fileName) = nullptr;

namespace {

constexpr std::size_t kMaxFileName = 53;
constexpr std::size_t kMaxPageFileName = 8;
constexpr std::size_t kMaxImageId = 20;
const Cell kBlank{32, 7};

// The result of a line input when the user pressed Esc: no typed answer can be a NUL.
const std::string kEscapeMarker(1, '\0');

using F = SaveFormat;
using FormatMenu = MenuTree<SaveFormat>;
constexpr FormatMenu kAsmContents[] = {
    {{'I', "Image"}, F::AsmImage}, {{'P', "Palette"}, F::AsmPalette},
    {{'F', "Font"}, F::AsmFont}, {{'C', "Complete"}, F::AsmComplete}};
constexpr FormatMenu kPascalContents[] = {
    {{'I', "Image"}, F::PascalImage}, {{'P', "Palette"}, F::PascalPalette},
    {{'F', "Font"}, F::PascalFont}, {{'C', "Complete"}, F::PascalComplete}};
constexpr FormatMenu kCContents[] = {
    {{'I', "Image"}, F::CImage}, {{'P', "Palette"}, F::CPalette},
    {{'F', "Font"}, F::CFont}, {{'C', "Complete"}, F::CComplete}};
constexpr FormatMenu kSourceMenu[] = {
    {{'P', "Pascal"}, F::Ask, kPascalContents}, {{'A', "Assembler"}, F::Ask, kAsmContents},
    {{'C', "C/C++"}, F::Ask, kCContents}};
constexpr FormatMenu kArtworxMenu[] = {
    {{'A', "ArtWorx"}, F::Artworx}, {{'P', "Palette"}, F::ArtworxPalette}, {{'F', "Font"}, F::ArtworxFont}};
constexpr FormatMenu kBbsMenu[] = {{{'B', "PCBoard[@]"}, F::PcBoard}, {{'P', "Pipecode[||]"}, F::PipeCode}};
constexpr FormatMenu kFormatMenu[] = {
    {{'A', "Ansi"}, F::Ansi}, {{'I', "Ascii"}, F::Ascii}, {{'B', "Binary"}, F::Binary}, {{'X', "XBin"}, F::Xbin},
    {{'D', "ArtWorx"}, F::Ask, kArtworxMenu}, {{'@', "BBS"}, F::Ask, kBbsMenu},
    {{'R', "Source"}, F::Ask, kSourceMenu}};

SaveFormat formatMenu() {
    writePrompt("|04Save In Which Format|08: ", 1, firstPromptRow(), false);
    return runMenuTree<SaveFormat>(kFormatMenu, secondPromptRow(), F::Ask);
}

// Enter means no preparation.
VideoPreparation preparationMenu() {
    constexpr MenuChoice kChoices[] = {{'C', "Clear screen"}, {'H', "Home cursor"}, {'N', "No preparation"}};
    constexpr VideoPreparation kAnswers[] = {VideoPreparation::ClearScreen, VideoPreparation::HomeCursor,
                                             VideoPreparation::None};
    writePrompt("|04Video Preparation|08: ", 1, firstPromptRow(), false);
    const int chosen = runMenu(kChoices, secondPromptRow(), 2);
    return chosen < 0 ? VideoPreparation::Ask : kAnswers[chosen];
}

// The identifier for the source-code writers; empty when the user pressed Esc.
std::string askImageId() {
    writePrompt("|04Enter Image ID |08[|07IMAGE|08]|08: ", 1, secondPromptRow(), true);
    LineInputRequest request;
    request.allowed = letterChars;
    request.caseMode = CaseMode::Upper;
    request.maxLength = kMaxImageId;
    request.attr = 7;
    request.escapeText = kEscapeMarker;
    request.drawBehind = promptRowsBehind();
    const std::string answer = lineInput(request);
    if (answer == kEscapeMarker) return "";
    return answer.empty() ? "IMAGE" : answer;
}

// The file name, with the default extension added when the name part has no
// full stop; the Esc marker when the user pressed Esc. Enter on an empty field
// brings up the page's previous name.
std::string askFileName(const std::string& extension) {
    writePrompt("Press |15enter |07to save using previous filename|08.", 1, secondPromptRow(), false);
    writePrompt("|04Enter Filename |08[|07." + extension + "|08]|08: ", 1, firstPromptRow(), true);
    LineInputRequest request;
    request.allowed = fileNameChars;
    request.maxLength = kMaxFileName;
    request.attr = 7;
    request.column = static_cast<std::uint8_t>(platform::video::cursorColumn() + 1);
    request.row = static_cast<std::uint8_t>(platform::video::cursorRow() + 1);
    request.escapeText = kEscapeMarker;
    request.drawBehind = promptRowsBehind();
    std::string answer = lineInput(request);
    while (answer.empty()) {
        request.initialText = editorPage.file.fileName;
        answer = lineInput(request);
    }
    if (answer == kEscapeMarker) return answer;
    if (fileNamePart(answer).find('.') == std::string::npos) answer += "." + extension;
    if (answer.size() > kMaxFileName) answer.resize(kMaxFileName);
    return answer;
}

bool hasPicture(SaveFormat format) { return !isPaletteOnlyFormat(format) && !isFontOnlyFormat(format); }

// The work canvas: the region at the top left of blank lines.
void fillScratchCanvas() {
    for (int l = 1; l <= canvasLines; ++l) std::fill_n(scratchCanvas[l], canvasWidth, kBlank);
    const int left = std::clamp<int>(SaveRegion.left, 1, canvasWidth);
    const int width = saveRegionColumns(canvasWidth);
    for (int k = 0; k < SaveRegion.rows && SaveRegion.top + k <= canvasLines && k < canvasLines; ++k)
        std::copy_n(canvas[SaveRegion.top + k] + (left - 1), width, scratchCanvas[k + 1]);
}

bool isSameFile(const std::string& a, const std::string& b) {
    return platform::dos::hostPath(a) == platform::dos::hostPath(b);
}

// Keeps the previous file under its backup name when the settings ask for
// one: "Backup file" keeps one .BAK; "Seq Backup files" keeps .BAK as the
// oldest and adds .BK1 to .BK9, then makes no more. The backup is a second
// name of the previous file (or a copy), made in one step, so the file's own
// name holds the previous picture until the new one is renamed over it.
// False when the backup cannot be made (its name is a directory, the link or
// copy failed): then the save fails rather than lose the previous version.
bool makeBackup(const std::string& fileName) {
    if (settings.fileExistsAction == 0 || !fileExists(fileName)) return true;
    const std::string stem = directoryPart(fileName) + baseName(fileName);
    std::string candidate = stem + ".BAK";
    if (isSameFile(candidate, fileName)) return true;  // the file is its own backup name
    if (fileExists(candidate) && settings.fileExistsAction != 1) {
        candidate.clear();
        for (char digit = '1'; digit <= '9' && candidate.empty(); ++digit) {
            const std::string next = stem + ".BK" + digit;
            if (!fileExists(next)) candidate = next;
        }
        if (candidate.empty()) return true;  // all nine taken: no more backups
    }
    if (!fileExists(candidate) && platform::dos::attributes(candidate)) return false;  // taken by a directory
    return platform::dos::duplicate(fileName, candidate);
}

// Why the last save failed, for the result line.
std::string failureReason;

// The reason a step of the save failed, from the system's error.
std::string reasonFor(int error) {
    switch (error) {
    case EACCES: case EPERM: return "read-only directory";
    case EROFS: return "read-only file system";
    case ENOSPC: case EDQUOT: return "disk full";
    case EFBIG: return "file size limit reached";
    case EIO: return "I/O error";
    case ENOENT: case ENOTDIR: return "no such directory";
    case ENAMETOOLONG: return "name too long";
    default: return std::strerror(error);
    }
}

// A file that DOS would refuse to create: read-only, or a directory. Its
// reason, empty when the name can be written.
std::string refusalOf(const std::string& fileName) {
    const auto attributes = platform::dos::attributes(fileName);
    if (!attributes) return {};
    if (*attributes & platform::dos::Directory) return "a directory";
    if (*attributes & platform::dos::ReadOnly) return "read-only file";
    return {};
}

// Writes the file; answers its size in bytes (valid when writeFailed is clear).
// A failure of any step (an I/O error too) leaves the previous file, removes
// the temporary one and sets failureReason.
long writeFile(const std::string& fileName) {
    writeFailed = false;
    failureReason.clear();
    long size = 0;
    std::string temporary;
    failureReason = refusalOf(fileName);
    saveHandle = -1;
    if (failureReason.empty()) {
        saveHandle = platform::dos::createTemporary(fileName, temporary);
        if (saveHandle < 0) failureReason = reasonFor(platform::dos::lastHostError());
    }
    if (saveHandle < 0) {
        writeFailed = true;
        return 0;
    }
    writeSaveFormat(saveFormat);
    if (editorPage.file.addSauce && !writeFailed && saveFormat != F::ArtworxPalette &&
        saveFormat != F::ArtworxFont)
        writeSauce();
    if (!writeFailed) size = platform::dos::size(saveHandle);
    if (!writeFailed && !platform::dos::commit(saveHandle)) writeFailed = true;
    if (writeFailed) failureReason = reasonFor(platform::dos::lastHostError());
    platform::dos::close(saveHandle);
    saveHandle = -1;
    if (!writeFailed && !makeBackup(fileName)) {
        writeFailed = true;
        failureReason = "no backup made";
    }
    if (!writeFailed && !platform::dos::replace(temporary, fileName)) {
        writeFailed = true;
        failureReason = reasonFor(platform::dos::lastHostError());
    }
    if (writeFailed) platform::dos::remove(temporary);
    return size;
}

std::string resultText(const std::string& fileName, long size) {
    if (writeFailed) {
        std::string text = "Couldn't create that file |08(|07out of disk space?|08)";
        return text + (failureReason.empty() ? " " : "|08: |07" + pipeLiteral(failureReason) + " ");
    }
    std::string text = "|15" + upperCase(fileNamePart(fileName)) + " |07saved ";
    if (hasPicture(saveFormat)) text += "using |15" + numberText(SaveRegion.rows) + " |07lines ";
    return text + "|08(|15" + numberText(static_cast<std::int32_t>(size)) + " |07bytes|08) ";
}

// A whole page that holds a picture cut at loading: what the save meant for
// the lines past the canvas, on the first prompt row. Saved under the page's
// name, the file now lacks them; under a new name the page is no longer
// marked, as the new file holds just what the page holds.
void tellCutPictureSave(const std::string& newName) {
    CutPicture& cut = editorPage.file.cut;
    if (writeFailed || !hasPicture(saveFormat) || !cut.cut()) return;
    const auto span = [](const char* what, int first, int last) {
        return std::string(" |07") + what + " |15" + numberText(first) + "|08-|15" + numberText(last);
    };
    if (newName == editorPage.file.fileName) {
        std::string lost;
        if (cut.columnsCut()) lost += span("columns", cut.keptColumns + 1, cut.fileColumns);
        if (cut.linesCut()) lost += (lost.empty() ? "" : " |07and") + span("lines", cut.keptLines + 1, cut.fileLines);
        writePrompt("|12Cut picture|08:" + lost + " |07of the file loaded were not saved", 1, firstPromptRow(), false);
    } else {
        std::string held;
        if (cut.columnsCut()) held += span("columns", 1, cut.keptColumns) + " |07of |15" + numberText(cut.fileColumns);
        if (cut.linesCut())
            held += (held.empty() ? "" : "|08,") + span("lines", 1, cut.keptLines) + " |07of |15" +
                    numberText(cut.fileLines);
        writePrompt("|14Cut picture|08: |07this file holds" + held, 1, firstPromptRow(), false);
        cut = CutPicture{};
    }
}

// Where the typed name is no file but one of another spelling is ("PIC.ANS"
// beside "pic.ans"), the save would replace that file: the user says whether
// it may (Enter or Y) or not (N or Esc: nothing is written).
bool confirmOtherSpelling(const std::string& fileName) {
    if (!fileExists(fileName)) return true;
    const std::string existing = fileNamePart(platform::dos::hostPath(fileName));
    if (existing == fileNamePart(fileName)) return true;
    writePrompt("|15" + pipeLiteral(fileNamePart(fileName)) + " |07would replace |15" + pipeLiteral(existing) +
                    "|08: |04Replace it|08? ",
                1, firstPromptRow(), false);
    constexpr MenuChoice kChoices[] = {{'Y', "Yes"}, {'N', "No"}};
    const bool replace = runMenu(kChoices, secondPromptRow(), 0) == 0;
    if (replace) writePrompt("", 1, firstPromptRow(), false);
    return replace;
}

}  // namespace

void prepareWholePageSave() {
    showCursor(false);
    int rows = canvasLines;
    auto used = [](int l) {
        const Cell* line = canvas[l];
        return std::any_of(line, line + canvasWidth, [](Cell c) { return c.ch != 32 || c.attr != 7; });
    };
    while (rows > 0 && !used(rows)) --rows;
    SaveRegion = {1, 1, static_cast<std::uint16_t>(canvasWidth), static_cast<std::uint16_t>(rows)};
    saveRegionIsWholePage = true;
    saveFormat = F::Ask;
    videoPreparation = VideoPreparation::Ask;
    imageId.clear();
}

bool saveDialog() {
    const bool wholePage = std::exchange(saveRegionIsWholePage, false);
    redrawRequest = FullRedraw;
    showCursor(true);
    setCursorShape(10, 11);

    if (saveFormat == F::Ask) saveFormat = formatMenu();
    if (saveFormat == F::Ask) return false;
    if (saveFormat == F::Ansi && videoPreparation == VideoPreparation::Ask) videoPreparation = preparationMenu();
    if (saveFormat == F::Ansi && videoPreparation == VideoPreparation::Ask) return false;
    writePrompt("", 1, firstPromptRow(), false);

    if (isSourceFormat(saveFormat)) {
        imageId = askImageId();
        if (imageId.empty()) return false;
    } else {
        imageId = "IMAGE";
    }

    const std::string fileName = askFileName(saveExtension(saveFormat));
    if (fileName == kEscapeMarker) return false;
    if (!confirmOtherSpelling(fileName)) return false;
    showCursor(false);

    if (hasPicture(saveFormat)) fillScratchCanvas();

    const long size = writeFile(fileName);
    if (!writeFailed && fileSaved) fileSaved(fileName);
    std::string name = writeFailed ? std::string() : upperCase(baseName(fileName));
    if (name.size() > kMaxPageFileName) name.resize(kMaxPageFileName);
    if (wholePage) tellCutPictureSave(name);
    writePrompt(resultText(fileName, size), 1, secondPromptRow(), false);
    waitForAnyKey();

    editorPage.file.fileName = name;
    return true;
}

bool saveWholePage() {
    prepareWholePageSave();
    return saveDialog();
}

bool saveWholePageBeforeQuit() { return saveWholePage() && !writeFailed; }
