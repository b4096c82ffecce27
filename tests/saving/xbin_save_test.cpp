#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "loading/page_file_info.h"
#include "loading/xbin_reader.h"
#include "platform/standard_data.h"
#include "save_dialog_fixture.h"
#include "saving/xbin_page_writer.h"
#include "core/page_store.h"

namespace {

// What a page shows: its cells, its 16 text colours and its font.
struct PageLook {
    std::vector<Cell> cells;
    std::vector<std::uint8_t> colours;
    std::vector<std::uint8_t> font;
    bool operator==(const PageLook&) const = default;
};

PageLook pageLook() {
    PageLook look;
    for (int l = 1; l <= canvasLines; ++l) look.cells.insert(look.cells.end(), canvas[l], canvas[l] + canvasWidth);
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 3; ++k) look.colours.push_back(activePalette[3 * colourDacIndex[c] + k]);
    look.font.assign(activeFont, activeFont + sizeof activeLook.font);
    return look;
}

// The look of a fresh page on a standard VGA: its palette, its font with the
// program's glyphs 7-9.
void standardLook() {
    std::memcpy(activePalette, vgaPalette, sizeof activeLook.palette);
    std::memcpy(activeFont, vgaFont8x16, sizeof activeLook.font);
    stampInterfaceGlyphs(activeFont);
}

std::string header(int width, int height, int fontHeight, int flags) {
    return std::string{'X', 'B', 'I', 'N', 26, static_cast<char>(width), static_cast<char>(width >> 8),
                       static_cast<char>(height), static_cast<char>(height >> 8), static_cast<char>(fontHeight),
                       static_cast<char>(flags)};
}

class XbinSave : public SaveDialogTest {
protected:
    void SetUp() override {
        SaveDialogTest::SetUp();
        standardLook();
        editorState.iceColors = 0;
    }

    void TearDown() override {
        editorState.iceColors = 0;
        SaveDialogTest::TearDown();
    }

    // The whole page through the dialog's XBin entry as NAME.XB; the file.
    // The picture takes in what the test drew on the canvas.
    std::string saveWholePage(const std::string& name) {
        PictureSize& picture = editorPage.file.picture;
        picture.height = std::max(picture.height, editorPage.lastUsedLine());
        EXPECT_TRUE(dialog(prepareWholePageSave(), "text x\ntext " + name + "\nkey enter\nkey space\n"));
        return readFile(path(name + ".XB"));
    }

    // Loads the file again into the page after a fresh page's look.
    void loadBack(const std::string& name) {
        clearCanvas();
        standardLook();
        LoadContext load;
        ASSERT_TRUE(loadFile(load, path(name + ".XB"))) << load.refusal;
    }
};

// Every picture of the corpus, saved as XBin and loaded back, is the same
// page: cells, colours, font; the header carries the width and the iCE
// flag, and an XBin's own font goes back byte for byte.
TEST_F(XbinSave, CorpusPicturesComeBackAsTheSamePage) {
    SKIP_WITHOUT_CORPUS();
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESSARY_CORPUS_DIR)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = upperCase(entry.path().extension().string());
        if (!entry.is_regular_file() || extension == ".TSV") continue;
        SCOPED_TRACE(name);
        const std::string original = readFile(entry.path().string());
        const std::optional<SauceRecord> sauce = probeSauce(entry.path().string());
        const bool wide = sauce && sauce->tInfo1 > 80 && sauce->dataType == 1;
        useCanvas(wide ? 160 : 80, 1000);
        standardLook();
        editorState.iceColors = (sauce && (sauce->flags & 1)) || extension == ".IDF" || extension == ".ADF";
        const std::string copy = writeFile("in" + extension, original);
        LoadContext load;
        if (!loadFile(load, copy)) {
            EXPECT_EQ(extension, ".XB") << "only an XBin font text mode cannot show is refused: " << load.refusal;
            continue;
        }
        ++pictures;
        const PageLook loaded = pageLook();

        const std::string saved = saveWholePage("OUT");
        ASSERT_GE(saved.size(), 11u);
        EXPECT_EQ((saved[5] & 0xFF) | (saved[6] & 0xFF) << 8, editorPage.file.picture.width);
        EXPECT_EQ((saved[10] & XbinNonBlink) != 0, editorState.iceColors != 0);
        if (extension == ".XB" && (original[10] & XbinHasFont)) {
            XbinHeader in, out;
            ASSERT_EQ(parseXbinHeader(reinterpret_cast<const std::uint8_t*>(original.data()), original.size(), in), "");
            ASSERT_EQ(parseXbinHeader(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size(), out), "");
            EXPECT_EQ(out.fontHeight, in.fontHeight);
            EXPECT_EQ(saved.substr(11 + out.paletteBytes(), out.fontBytes()),
                      original.substr(11 + in.paletteBytes(), in.fontBytes()));
        }
        loadBack("OUT");
        EXPECT_TRUE(pageLook() == loaded);
        std::filesystem::remove(path("OUT.XB"));
    }
    EXPECT_GT(pictures, 40);
}

// An edited font and palette go with the picture; a standard look is left
// out of the file.
TEST_F(XbinSave, AnEditedFontAndPaletteComeBack) {
    for (int l = 1; l <= 6; ++l)
        for (int c = 1; c <= 80; ++c)
            canvasCell(c, l) = Cell{static_cast<std::uint8_t>('A' + l), static_cast<std::uint8_t>(c / 20 + l)};
    std::string saved = saveWholePage("PLAIN");
    EXPECT_EQ(saved.substr(0, 11), header(80, 6, 16, XbinCompressed));

    activeFont[16 * 'Q' + 3] ^= 0x5A;
    activeFont[16 * 200 + 15] = 0xFF;
    activePalette[3 * 20 + 1] = 40;  // colour 6, brown
    activePalette[3 * 63] = 1;       // colour 15
    editorState.iceColors = 1;
    const PageLook edited = pageLook();
    saved = saveWholePage("EDITED");
    EXPECT_EQ(saved.substr(0, 11),
              header(80, 6, 16, XbinHasPalette | XbinHasFont | XbinCompressed | XbinNonBlink));
    loadBack("EDITED");
    EXPECT_TRUE(pageLook() == edited);
}

// An XBin font of another height than 16 goes back as the file stored it,
// its own glyphs 7-9 included; edits within its height stay at that height;
// a font drawn below it, or replaced, is saved as the page shows it.
TEST_F(XbinSave, AFontOfAnotherHeightGoesBackAsStored) {
    for (const int height : {8, 14}) {
        SCOPED_TRACE(height);
        std::string font(256 * static_cast<std::size_t>(height), '\0');
        for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<char>(i * 37 + 11);
        const std::string cells = "H\x1fi\x1f";
        writeFile("FONT.XB", header(2, 1, height, XbinHasFont) + font + cells);
        standardLook();
        LoadContext load;
        ASSERT_TRUE(loadFile(load, path("FONT.XB"))) << load.refusal;

        std::string saved = saveWholePage("SAME");
        // Two cells: compressed they would be larger.
        EXPECT_EQ(saved.substr(9, 2), (std::string{static_cast<char>(height), XbinHasFont}));
        EXPECT_EQ(saved.substr(11, font.size()), font);
        EXPECT_EQ(saved.substr(5, 4), std::string("\x02\x00\x01\x00", 4)) << "the picture's own 2 x 1";

        activeFont[16 * 'Q' + 2] ^= 0xFF;
        saved = saveWholePage("EDIT");
        std::string edited = font;
        edited[static_cast<std::size_t>(height) * 'Q' + 2] ^= static_cast<char>(0xFF);
        EXPECT_EQ(static_cast<int>(saved[9]), height);
        EXPECT_EQ(saved.substr(11, font.size()), edited);

        activeFont[16 * 'Q' + 15] = 0x18;
        saved = saveWholePage("DRAWN");
        EXPECT_EQ(static_cast<int>(saved[9]), 16);
        EXPECT_EQ(saved.substr(11, 4096), std::string(reinterpret_cast<const char*>(activeFont), 4096));

        writeFile("OTHER.FNT", std::string(reinterpret_cast<const char*>(vgaFont8x16), 4096));
        ASSERT_TRUE(loadFile(path("OTHER.FNT")));
        EXPECT_TRUE(pageFile(currentPage).xbinFont.empty());
        saved = saveWholePage("STANDARD");
        EXPECT_EQ(saved.substr(9, 2), (std::string{16, 0}));
    }
    // A font the editor cannot show (a conversion's) is never cut.
    StoredFont wide{10, 512, std::vector<std::uint8_t>(5120, 0x3C)};
    EXPECT_TRUE(fontToSave(wide) == wide);
}

// A block is a picture of the block's size; the cells are compressed only
// when that makes the file smaller; the SAUCE record says XBin.
TEST_F(XbinSave, ABlockIsSavedAtItsOwnSizeCompressedWhenSmaller) {
    for (int l = 1; l <= 25; ++l)
        for (int c = 1; c <= 80; ++c)
            canvasCell(c, l) = Cell{static_cast<std::uint8_t>(33 + (c * 7 + l * 13) % 90), static_cast<std::uint8_t>(c * 3 + l)};
    for (int c = 1; c <= 80; ++c) canvasCell(c, 20) = Cell{'=', 0x1E};
    struct Case {
        SaveRegionRect region;
        bool compressed;
    };
    const Case cases[] = {{{3, 2, 40, 3}, false}, {{1, 20, 80, 1}, true}, {{70, 5, 20, 2}, false}};
    pageFile(1).addSauce = true;
    for (const Case& c : cases) {
        ASSERT_TRUE(dialog(blockSaveRequest(c.region), "text x\ntext BLK\nkey enter\nkey space\n"));
        const std::string saved = readFile(path("BLK.XB"));
        const int width = std::min(80 - c.region.left + 1, static_cast<int>(c.region.width));
        EXPECT_EQ(saved.substr(0, 11), header(width, c.region.rows, 16, c.compressed ? XbinCompressed : 0));
        ASSERT_GT(saved.size(), 128u);
        SauceRecord record;
        std::memcpy(&record, saved.data() + saved.size() - 128, sizeof record);
        EXPECT_EQ(record.dataType, 6);
        EXPECT_EQ(std::uint32_t{record.fileSize}, saved.size() - 129);

        if (!c.compressed) {
            for (int l = 0; l < c.region.rows; ++l)
                for (int k = 0; k < width; ++k) {
                    const Cell cell = canvasCell(c.region.left + k, c.region.top + l);
                    const std::size_t at = 11 + 2 * static_cast<std::size_t>(l * width + k);
                    ASSERT_EQ(saved.substr(at, 2), std::string({static_cast<char>(cell.ch), static_cast<char>(cell.attr)}));
                }
        } else {
            EXPECT_LT(saved.size(), 11 + 160 + 129u);
        }
    }
}

}  // namespace
