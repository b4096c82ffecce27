/*
 * Loads pictures of several formats and sizes, draws on them near their edges with fill, brush and
 * shade tools, saves them through the save dialog and loads the result back. Helpers build the
 * input files byte by byte (ANSI text, BIN cells, an XBin header with cells, a SAUCE trailer) and
 * read back the trailing record and the picture's cells. The tests check that size, iCE flag, font
 * name and title survive the round trip. They also check that cells outside the picture stay blank
 * and are not saved, and that the record goes when addSauce is cleared.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "core/paint_state.h"
#include "editing/change_history.h"
#include "editing/flood_fill.h"
#include "editing/paint_tools.h"
#include "loading/load_file.h"
#include "loading/xbin_header.h"
#include "save_dialog_fixture.h"

namespace {

// Pictures loaded, drawn on with the tools near the picture's edges, saved
// through the dialog and read back.
using PictureRoundTrip = SaveDialogTest;

// A SAUCE trailer: the title field is padded with spaces, the font name goes into filler, and the
// 0x1A byte ahead of the record ends the picture's data.
std::string sauceBytes(const char* title, std::uint8_t dataType, std::uint8_t fileType, std::uint16_t width,
                       std::uint16_t lines, std::uint8_t flags, const char* font) {
    SauceRecord record;
    std::memset(record.title, ' ', sizeof record.title);
    std::memcpy(record.title, title, std::strlen(title));
    record.dataType = dataType;
    record.fileType = fileType;
    record.tInfo1 = width;
    record.tInfo2 = lines;
    record.flags = flags;
    std::memcpy(record.filler, font, std::strlen(font));
    return "\x1a" + ArtFixture::record(record);
}

// Lines of text: each "x", the first one "y" in its first and next to last column.
std::string ansiLines(int lines, int width) {
    // The first line is "y", width − 3 spaces, then "y", so for width 80 the second y sits in
    // column 79 and the line stops short of the last column. Every later line is CR LF and a
    // single "x".
    std::string text = "y" + std::string(static_cast<std::size_t>(width - 3), ' ') + "y";
    for (int l = 2; l <= lines; ++l) text += "\r\nx";
    return text;
}

std::string binLines(int lines, int width) {
    // Width × lines cells of space on attribute 7, except a "z" on 0x1F in the very last cell; 80
    // × 1000 gives 160,000 bytes.
    std::string bytes;
    for (int l = 1; l <= lines; ++l)
        for (int c = 1; c <= width; ++c) bytes += l == lines && c == width ? "z\x1f" : std::string("\x20\x07", 2);
    return bytes;
}

std::string xbinFile(int width, int lines, bool nonBlink) {
    // The XBin id with its 0x1A, then width and lines as little-endian 16-bit values and a font
    // height of 16. The flag byte holds XbinNonBlink only for an iCE picture, and the cells follow
    // straight after.
    std::string bytes = "XBIN\x1a";
    bytes += static_cast<char>(width & 0xFF);
    bytes += static_cast<char>(width >> 8);
    bytes += static_cast<char>(lines & 0xFF);
    bytes += static_cast<char>(lines >> 8);
    bytes += '\x10';
    bytes += static_cast<char>(nonBlink ? XbinNonBlink : 0);
    return bytes + binLines(lines, width);
}

SauceRecord trailingRecord(const std::string& file) {
    // The last 128 bytes read as a record; a file of 128 bytes or fewer gives a zeroed record
    // whose id never reads "SAUCE".
    SauceRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    if (file.size() > 128) std::memcpy(&record, file.data() + file.size() - 128, 128);
    return record;
}

std::vector<Cell> pictureCells(PictureSize size) {
    std::vector<Cell> cells;
    for (int l = 1; l <= size.height; ++l) cells.insert(cells.end(), canvas[l], canvas[l] + size.width);
    return cells;
}

bool blankOutside(PictureSize size) {
    // True when every canvas cell outside the picture size is still blankCell, so no tool drew
    // past the picture's edges.
    for (int l = 1; l <= canvasLines; ++l)
        for (int c = 1; c <= canvasWidth; ++c)
            if (!size.contains(c, l) && canvasCell(c, l) != blankCell) return false;
    return true;
}

TEST_F(PictureRoundTrip, SizeRecordAndCellsComeBack) {
    struct Case {
        const char* name;
        int canvasWidth, canvasLines;
        std::string file;
        const char* saveKeys;    // the format menu's keys, then the name
        const char* savedName;
        bool ice;                // iCE colours when saved
        PictureSize size;        // loaded, saved, read back
        bool record;             // the saved file has a SAUCE record
        const char* font;        // its font name
    };
    // kept.ans has 25 text lines but a record of 30 lines with flag 1, and the loaded size and iCE
    // follow the record. For narrow.bin, data type 5 with file type 40 gives 80 columns (40 × 2).
    // Files without a record save none.
    const std::vector<Case> cases = {
        {"plain25.ans", 80, 1000, ansiLines(25, 80), "key enter\nkey enter", "out25.ans", false, {80, 25}, false, ""},
        {"kept.ans", 80, 1000, ansiLines(25, 80) + sauceBytes("Kept title", 1, 1, 80, 30, 1, "IBM VGA50"),
         "key enter\nkey enter", "kept2.ans", true, {80, 30}, true, "IBM VGA50"},
        {"blink.ans", 80, 1000, ansiLines(25, 80) + sauceBytes("Blinks", 1, 1, 80, 25, 0, ""), "key enter\nkey enter",
         "blink2.ans", false, {80, 25}, true, "IBM VGA"},
        {"tall.bin", 80, 1000, binLines(1000, 80), "text b", "tall2.bin", false, {80, 1000}, false, ""},
        {"wide.ans", 160, 500, ansiLines(10, 160) + sauceBytes("Wide", 1, 1, 160, 10, 0, ""), "text b", "wide2.bin",
         false, {160, 10}, true, "IBM VGA"},
        {"narrow.bin", 160, 500, binLines(12, 80) + sauceBytes("Narrow", 5, 40, 0, 0, 1, ""), "text b",
         "narrow2.bin", true, {80, 12}, true, "IBM VGA"},
        {"ice.xb", 160, 500, xbinFile(100, 3, true), "text x", "ice2.xb", true, {100, 3}, false, ""},
    };
    // Each case starts with cleared history, iCE off and addSauce false, so what comes back is due
    // to its own file only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useCanvas(c.canvasWidth, c.canvasLines);
        resetChangeHistory();
        editorState.iceColors = 0;
        editorPage.file.addSauce = false;
        ASSERT_TRUE(loadFile(writeFile(c.name, c.file)));
        const PictureSize size = editorPage.file.picture;
        ASSERT_EQ(size, c.size);
        EXPECT_EQ(editorState.iceColors != 0, c.ice) << "the file's iCE flag switches iCE colours on";

        // The tools near the edges: a fill from the last cell, a mirrored
        // character brush on the first line, shading in the last column;
        // nothing lands outside the picture and it keeps its size.
        beginChange(ChangeKind::Command);
        // The whole drawing is one change, so it is a single entry in the change history.
        fillCells(size.width, size.height - 1, Cell{'#', 0x1E});
        paintSettings = PaintSettings{};
        paintSettings.tool = PaintTool::CharacterBrush;
        // With the brush at the top-left and mirroring in y, its copy lands on the picture's last
        // line, not the canvas's; character 219 there proves it.
        paintSettings.mirrorY = true;
        PaintAction(PenPoint{0, 0}, false);
        paintSettings.tool = PaintTool::Shade;
        paintSettings.mirrorY = false;
        PaintAction(PenPoint{size.width - 1, 2 * (size.height - 1)}, false);
        endChange();
        EXPECT_EQ(canvasCell(1, size.height).ch, 219) << "the brush mirrored onto the picture's last line";
        EXPECT_EQ(editorPage.file.picture, size);
        EXPECT_TRUE(blankOutside(size));
        // Kept to compare with the cells of the reloaded file.
        const std::vector<Cell> drawn = pictureCells(size);

        // The dialog script runs the case's format-menu keys, types the name, presses enter to
        // save and space to close.
        ASSERT_TRUE(dialog(prepareWholePageSave(),
                           std::string(c.saveKeys) + "\ntext " + c.savedName + "\nkey enter\nkey space\n"));
        const std::string saved = readFile(path(c.savedName));
        const SauceRecord record = trailingRecord(saved);
        // The record must be present exactly when the case expects one.
        ASSERT_EQ(std::memcmp(record.id, "SAUCE", 5) == 0, c.record);
        if (c.record) {
            // Character data (type 1) keeps width and lines in tInfo1 and tInfo2. Otherwise the
            // width is stored in fileType as half the columns.
            if (record.dataType == 1) {
                EXPECT_EQ(record.tInfo1, size.width);
                EXPECT_EQ(record.tInfo2, size.height);
            } else {
                EXPECT_EQ(record.fileType * 2, size.width);
            }
            // Flag bit 0 carries iCE colours.
            EXPECT_EQ(record.flags & 1, c.ice ? 1 : 0);
            // Cases whose input record had no font name expect "IBM VGA", so the saved record
            // names a font even then.
            EXPECT_EQ(sauceFieldText(record.filler), c.font);
            EXPECT_NE(sauceFieldText(record.title), "") << "the title is kept";
        }

        // Canvas and iCE are cleared so the reload alone must bring back cells, size and iCE.
        clearCanvas();
        editorState.iceColors = 0;
        ASSERT_TRUE(loadFile(path(c.savedName)));
        EXPECT_EQ(editorPage.file.picture, size);
        EXPECT_EQ(pictureCells(size), drawn);
        EXPECT_EQ(editorState.iceColors != 0, c.ice);
    }
}

TEST_F(PictureRoundTrip, AGlobalRecolourBelowThePictureDoesNotGrowTheSavedFile) {
    useCanvas(80, 1000);
    ASSERT_TRUE(loadFile(writeFile("small.ans", ansiLines(25, 80))));
    beginChange(ChangeKind::Command);
    keepPictureSize();
    for (int l = 26; l <= canvasLines; ++l)
        for (int c = 1; c <= canvasWidth; ++c) canvasCell(c, l).attr = 0x1F;
    endChange();
    EXPECT_EQ(editorPage.file.picture, (PictureSize{80, 25}));
    ASSERT_TRUE(dialog(prepareWholePageSave(), "text b\ntext small.bin\nkey enter\nkey space\n"));
    EXPECT_EQ(readFile(path("small.bin")).size(), 80u * 25 * 2);
}

TEST_F(PictureRoundTrip, TheRecordGoesWhenTheArtistSaysAddSauceNo) {
    useCanvas(80, 1000);
    ASSERT_TRUE(loadFile(writeFile("k.ans", ansiLines(3, 80) + sauceBytes("T", 1, 1, 80, 3, 0, ""))));
    // A record in the loaded file sets addSauce; once it is cleared, saveAnsi writes no trailer,
    // so the last 128 bytes do not begin with 'S'.
    EXPECT_TRUE(editorPage.file.addSauce) << "a loaded record is kept";
    editorPage.file.addSauce = false;   // what "add sauce: no" in the SAUCE editor sets
    ASSERT_TRUE(saveAnsi("k2.ans"));
    EXPECT_NE(trailingRecord(readFile(path("k2.ans"))).id[0], 'S');
}

}  // namespace
