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
#include "saving/save_writers.h"

void (*fileSaved)(const std::string& fileName, bool wholePicture) = nullptr;

namespace {

constexpr std::size_t kMaxFileName = 53;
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

// The name Enter on the empty field brings up: the page's own file name as it
// was loaded or last saved, when its extension is the format's (in any case)
// or it has none; else that name with the format's extension (withExtension).
std::string proposedName(const std::string& own, const std::string& extension) {
    if (own.find('.') == std::string::npos || extensionKey(own) == upperCase(extension)) return own;
    return withExtension(own, extension);
}

// The file name, with the default extension added when the name part has no
// full stop; the Esc marker when the user pressed Esc. Enter on an empty field
// brings up the page's own name (proposedName).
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
        request.initialText = proposedName(editorPage.file.fileName, extension);
        answer = lineInput(request);
    }
    if (answer == kEscapeMarker) return answer;
    if (fileNamePart(answer).find('.') == std::string::npos) answer += "." + extension;
    if (answer.size() > kMaxFileName) answer.resize(kMaxFileName);
    return answer;
}

bool hasPicture(SaveFormat format) { return !isPaletteOnlyFormat(format) && !isFontOnlyFormat(format); }

// The name a page takes from the file it is saved to: the file's own, as it
// stands on the disk.
std::string pageNameOf(const std::string& fileName) {
    return fileNamePart(platform::dos::hostPath(fileName));
}

// The work canvas: the region at the top left of blank lines.
void fillScratchCanvas(const SaveRegionRect& region) {
    for (int l = 1; l <= canvasLines; ++l) std::fill_n(scratchCanvas[l], canvasWidth, kBlank);
    const int left = std::clamp<int>(region.left, 1, canvasWidth);
    const int width = saveRegionColumns(region, canvasWidth);
    for (int k = 0; k < region.rows && region.top + k <= canvasLines && k < canvasLines; ++k)
        std::copy_n(canvas[region.top + k] + (left - 1), width, scratchCanvas[k + 1]);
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

// A written file: its size in bytes (valid when the save's writeFailed is
// clear), or why the save failed.
struct WrittenFile {
    long size = 0;
    std::string failureReason;
};

// Writes the file. A failure of any step (an I/O error too) sets writeFailed,
// leaves the previous file and removes the temporary one.
WrittenFile writeFile(SaveContext& save, const std::string& fileName) {
    WrittenFile written;
    std::string temporary;
    written.failureReason = refusalOf(fileName);
    if (written.failureReason.empty()) {
        save.handle = platform::dos::createTemporary(fileName, temporary);
        if (save.handle < 0) written.failureReason = reasonFor(platform::dos::lastHostError());
    }
    if (save.handle < 0) {
        save.writeFailed = true;
        return written;
    }
    const SaveFormat format = save.choice.format;
    writeSaveFormat(save);
    if (editorPage.file.addSauce && !save.writeFailed && format != F::ArtworxPalette && format != F::ArtworxFont)
        writeSauce(save);
    if (!save.writeFailed) written.size = platform::dos::size(save.handle);
    if (!save.writeFailed && !platform::dos::commit(save.handle)) save.writeFailed = true;
    if (save.writeFailed) written.failureReason = reasonFor(platform::dos::lastHostError());
    platform::dos::close(save.handle);
    save.handle = -1;
    if (!save.writeFailed && !makeBackup(fileName)) {
        save.writeFailed = true;
        written.failureReason = "no backup made";
    }
    if (!save.writeFailed && !platform::dos::replace(temporary, fileName)) {
        save.writeFailed = true;
        written.failureReason = reasonFor(platform::dos::lastHostError());
    }
    if (save.writeFailed) platform::dos::remove(temporary);
    return written;
}

std::string resultText(const SaveContext& save, const std::string& fileName, const WrittenFile& written) {
    if (save.writeFailed) {
        std::string text = "Couldn't create that file |08(|07out of disk space?|08)";
        const std::string& reason = written.failureReason;
        return text + (reason.empty() ? " " : "|08: |07" + pipeLiteral(reason) + " ");
    }
    std::string text = "|15" + upperCase(fileNamePart(fileName)) + " |07saved ";
    if (hasPicture(save.choice.format)) text += "using |15" + numberText(save.choice.region.rows) + " |07lines ";
    return text + "|08(|15" + numberText(static_cast<std::int32_t>(written.size)) + " |07bytes|08) ";
}

// A whole page that holds a picture cut at loading: what the save meant for
// the lines past the canvas, on the first prompt row. Saved under the page's
// name, the file now lacks them; under a new name the page is no longer
// marked, as the new file holds just what the page holds.
void tellCutPictureSave(const SaveContext& save, const std::string& newName) {
    CutPicture& cut = editorPage.file.cut;
    if (save.writeFailed || !hasPicture(save.choice.format) || !cut.cut()) return;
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

// Where the save would replace a file of another spelling, the user says
// whether it may (Enter or Y) or not (N or Esc: nothing is written): where
// the typed name is no file but one of another spelling is ("PIC.ANS" beside
// "pic.ans"), and where it is a file spelt otherwise than the page's own
// ("A.ANS" for the page of "a.ans").
bool confirmOtherSpelling(const std::string& fileName) {
    if (!fileExists(fileName)) return true;
    const std::string typed = fileNamePart(fileName);
    const std::string existing = fileNamePart(platform::dos::hostPath(fileName));
    const std::string& own = editorPage.file.fileName;
    std::string question;
    if (existing != typed)
        question = "|15" + pipeLiteral(typed) + " |07would replace |15" + pipeLiteral(existing);
    else if (existing != own && upperCase(existing) == upperCase(own))
        question = "|15" + pipeLiteral(existing) + " |07is not the page's |15" + pipeLiteral(own);
    else
        return true;
    writePrompt(question + "|08: |04Replace it|08? ", 1, firstPromptRow(), false);
    constexpr MenuChoice kChoices[] = {{'Y', "Yes"}, {'N', "No"}};
    const bool replace = runMenu(kChoices, secondPromptRow(), 0) == 0;
    if (replace) writePrompt("", 1, firstPromptRow(), false);
    return replace;
}

// A whole page saved over its own file while that file holds more than the
// page (lines or columns past the canvas, or a part its load could not read):
// the user says whether the save may drop that (Enter or Y) or not (N or
// Esc: nothing is written).
bool confirmDroppingFileRest(SaveFormat format, const std::string& fileName) {
    const CutPicture& cut = editorPage.file.cut;
    if (!hasPicture(format) || !cut.fileHoldsMore() || pageNameOf(fileName) != editorPage.file.fileName ||
        !fileExists(fileName))
        return true;
    std::string lost = " |07was not read whole |08(|07read error|08)";
    if (!cut.readFailed && cut.linesCut() && cut.columnsCut())
        lost = " |07has columns and lines past the canvas this save drops";
    else if (!cut.readFailed)
        lost = std::string(" |07has ") + (cut.linesCut() ? "lines" : "columns") +
               " past the canvas that this save would drop";
    const std::string question = lost + "|08: |04Replace it|08? ";
    // The cursor stands after the question, in the row.
    const std::size_t room = platform::video::kColumns - 1 - pipeToCells(question).size();
    const std::string name = shortenedPath(fileNamePart(platform::dos::hostPath(fileName)), room);
    constexpr MenuChoice kChoices[] = {{'Y', "Yes"}, {'N', "No"}};
    const bool replace = askMenu("|15" + pipeLiteral(name) + question, kChoices, 0) == 'Y';
    if (replace) writePrompt("", 1, firstPromptRow(), false);
    return replace;
}

// After a whole page was written: over its own file, the file now holds no
// more than the page; under a new name, the page holds its file whole.
void noteFileReplaced(const SaveContext& save, bool ownName) {
    CutPicture& cut = editorPage.file.cut;
    if (save.writeFailed || !hasPicture(save.choice.format)) return;
    if (!ownName) cut = CutPicture{};
    else if (cut.fileHoldsMore()) cut.savedOver = true;
}

}  // namespace

// The whole page is its picture: every line of it, blank ones included.
SaveRequest prepareWholePageSave() {
    showCursor(false);
    const PictureSize& picture = editorPage.file.picture;
    SaveRequest request;
    request.choice.region = {1, 1, std::min<std::int32_t>(picture.width, canvasWidth),
                             std::min<std::int32_t>(picture.height, canvasLines)};
    request.wholePage = true;
    return request;
}

SaveRequest blockSaveRequest(const SaveRegionRect& block) {
    SaveRequest request;
    request.choice.region = block;
    return request;
}

SaveOutcome saveDialog(SaveRequest request) {
    redrawRequest = FullRedraw;
    showCursor(true);
    setCursorShape(10, 11);

    SaveContext save;
    save.choice = std::move(request.choice);
    SaveChoice& choice = save.choice;
    if (choice.format == F::Ask) choice.format = formatMenu();
    if (choice.format == F::Ask) return SaveOutcome::Cancelled;
    if (choice.format == F::Ansi && choice.videoPreparation == VideoPreparation::Ask)
        choice.videoPreparation = preparationMenu();
    if (choice.format == F::Ansi && choice.videoPreparation == VideoPreparation::Ask) return SaveOutcome::Cancelled;
    writePrompt("", 1, firstPromptRow(), false);

    if (isSourceFormat(choice.format)) {
        choice.imageId = askImageId();
        if (choice.imageId.empty()) return SaveOutcome::Cancelled;
    } else {
        choice.imageId = "IMAGE";
    }

    const std::string fileName = askFileName(saveExtension(choice.format));
    if (fileName == kEscapeMarker) return SaveOutcome::Cancelled;
    if (!confirmOtherSpelling(fileName)) return SaveOutcome::Cancelled;
    if (request.wholePage && !confirmDroppingFileRest(choice.format, fileName)) return SaveOutcome::Cancelled;
    showCursor(false);

    if (hasPicture(choice.format)) fillScratchCanvas(choice.region);
    // The page's picture goes out at its own width where its record states it.
    choice.iceColours = editorState.iceColors != 0;
    if (request.wholePage && editorPage.file.addSauce && sauceStatesWidth(choice.format, choice.region.width))
        choice.columns = choice.region.width;

    const WrittenFile written = writeFile(save, fileName);
    if (!save.writeFailed && fileSaved) fileSaved(fileName, request.wholePage && hasPicture(choice.format));
    const std::string name = save.writeFailed ? std::string() : pageNameOf(fileName);
    if (request.wholePage) {
        tellCutPictureSave(save, name);
        noteFileReplaced(save, name == editorPage.file.fileName);
    }
    writePrompt(resultText(save, fileName, written), 1, secondPromptRow(), false);
    waitForAnyKey();

    editorPage.file.fileName = name;
    return save.writeFailed ? SaveOutcome::Failed : SaveOutcome::Written;
}

SaveOutcome saveWholePage() { return saveDialog(prepareWholePageSave()); }

bool saveWholePageBeforeQuit() { return saveWholePage() == SaveOutcome::Written; }
