// The page's "Save PNG": the current page, named after it, written while a
// save dialog may be open.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "art_fixture.h"
#include "console/dialog_loop.h"
#include "core/canvas.h"
#include "saving/save_dialog_fixture.h"
#include "web/web_png_save.h"

namespace {

class WebPngSave : public ArtFixture {};

// The PNG's width and height, from its header.
std::pair<int, int> pngSize(const std::string& png) {
    auto word = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
                                static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
    };
    return {word(16), word(20)};
}

}  // namespace

TEST_F(WebPngSave, WritesThePagesPictureUnderItsName) {
    struct Case { const char* pageName; int lastLine; const char* file; int height; };
    const std::string utf8Name = "\xc3\x84rger-\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xc3\xbcn\xc3\xaf";
    const std::string ownName = utf8Name + ".ans", pngName = utf8Name + ".png";
    for (const Case c : {Case{"LOGO", 7, "LOGO.PNG", 7 * 16}, Case{"", 0, "PICTURE.PNG", 16},
                         Case{"Art.ANS", 1, "Art.PNG", 16}, Case{ownName.c_str(), 2, pngName.c_str(), 2 * 16}}) {
        SCOPED_TRACE(c.file);
        useCanvas(80, 25);
        editorPage.file.fileName = c.pageName;
        if (c.lastLine) canvasCell(3, c.lastLine) = Cell{'x', 0x1E};
        editorPage.file.picture = {80, c.lastLine};
        EXPECT_EQ(web::savePagePng(std::filesystem::path(path(c.file)).parent_path().string()), path(c.file));
        EXPECT_EQ(pngSize(readFile(path(c.file))), std::make_pair(80 * 9, c.height));
    }
}

// The picture's size, not the canvas's nor its last used line; 8-dot cells
// where the SAUCE record the page saves with asks for them.
TEST_F(WebPngSave, DrawsThePictureAsAConversionOfItsFileWould) {
    struct Case { PictureSize picture; bool addSauce; std::uint8_t flags; int width, height; };
    for (const Case c : {Case{{60, 30}, false, 0, 60 * 9, 30 * 16}, Case{{80, 57}, true, 0x13, 80 * 8, 57 * 16},
                         Case{{80, 57}, false, 0x13, 80 * 9, 57 * 16}, Case{{80, 5}, true, 0x01, 80 * 9, 5 * 16}}) {
        SCOPED_TRACE(c.width);
        useCanvas(80, 100);
        canvasCell(3, 40) = Cell{'x', 0x1E};
        editorPage.file.fileName = "PIC.ANS";
        editorPage.file.picture = c.picture;
        editorPage.file.addSauce = c.addSauce;
        editorPage.file.sauce.flags = c.flags;
        EXPECT_EQ(web::savePagePng(dir.string()), path("PIC.PNG"));
        EXPECT_EQ(pngSize(readFile(path("PIC.PNG"))), std::make_pair(c.width, c.height));
    }
}

TEST_F(WebPngSave, AnswersNothingWhenTheFileCannotBeMade) {
    useCanvas(80, 25);
    EXPECT_EQ(web::savePagePng(path("no/such/folder")), "");
}

// The page's button is pressed, on every turn, while the save dialog asks
// and after it wrote: each save writes its own file, and the dialog's file
// and outcome are what they are without the PNG, whether the PNG was
// written or could not be.
using WebPngSaveBesideADialog = SaveDialogTest;

TEST_F(WebPngSaveBesideADialog, EachSaveKeepsItsOwnFileAndOutcome) {
    put(1, 1, "Hi", 0x1E);
    for (const bool pngWritten : {true, false}) {
        SCOPED_TRACE(pngWritten);
        const std::string folder = pngWritten ? dir.string() : path("no/such/folder");
        int pngSaves = 0;
        setOutsideEvents([&] {
            EXPECT_EQ(web::savePagePng(folder), pngWritten ? path("PICTURE.PNG") : "");
            ++pngSaves;
            return false;
        });
        EXPECT_TRUE(saveAnsi("PIC"));
        setOutsideEvents(nullptr);
        EXPECT_GT(pngSaves, 3);
        EXPECT_EQ(outcome, SaveOutcome::Written) << resultText();
        EXPECT_EQ(readFile(path("PIC.ANS")), "\x1b[0m\x1b[44;1;33mHi\r\n\x1b[0m");
        EXPECT_EQ(std::filesystem::exists(dir / "PICTURE.PNG"), pngWritten);
        std::filesystem::remove(dir / "PICTURE.PNG");
        editorPage.file.fileName.clear();
    }
}
