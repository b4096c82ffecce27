/*
 * Decodes run-length packed images into text memory and draws each built-in image at its fixed
 * place. The decoder keeps one running attribute and a line start and advances the write position
 * cell by cell. Codes below 32 change the attribute, move down a line or repeat a character.
 */
#include "console/packed_image.h"

#include "core/canvas.h"
#include "platform/video.h"

void drawPacked(const std::uint8_t* image, int row, int column) {
    constexpr int kCells = platform::video::kColumns * platform::video::kMaxRows;
    Cell* screen = platform::video::textMemory();
    // The count covers every code byte, parameters included, so a "25 n" run uses two of it.
    int count = image[0] | (image[1] << 8);
    const std::uint8_t* code = image + 2;
    std::uint8_t attr = 0;
    // This is a 0-based cell offset: row 2, column 31 gives 80 + 30 = 110.
    int lineStart = (row - 1) * platform::video::kColumns + (column - 1);
    int position = lineStart;
    auto put = [&](std::uint8_t ch) {
        // Cells before or past text memory are skipped, but they still advance the position.
        if (position >= 0 && position < kCells) screen[position] = Cell{ch, attr};
        ++position;
    };
    while (count > 0) {
        std::uint8_t c = *code++;
        --count;
        if (c >= 32) {
            put(c);
        } else if (c < 16) {
            attr = static_cast<std::uint8_t>((attr & 0xF0) | c);
        } else if (c < 24) {
            // Mask 0x8F keeps the foreground and bit 7: attribute 0x8F followed by code 17 gives
            // 0x9F.
            attr = static_cast<std::uint8_t>((attr & 0x8F) | ((c - 16) << 4));
        } else if (c == 24) {
            lineStart += platform::video::kColumns;
            position = lineStart;
        } else if (c == 25 || c == 26) {
            int parameters = c == 25 ? 1 : 2;
            if (count < parameters) break;  // a run cut off by the count ends the image
            int n = *code++ + 1;
            std::uint8_t ch = c == 25 ? 32 : *code++;
            count -= parameters;
            while (n-- > 0) put(ch);
        } else if (c == 27) {
            attr ^= 0x80;
        }
    }
}

void drawTitleScreen() { drawPacked(titleScreen, 1, 1); }
void drawColourDialogScreen() { drawPacked(colourDialogScreen, 1, 1); }
void drawColourPickerScreen() { drawPacked(colourPickerScreen, 15, 19); }
void drawHelpPage(int page) { drawPacked(page == 2 ? helpPage2 : helpPage1, 1, 1); }
void drawBrowserBanner() { drawPacked(browserBanner, 1, 1); }
void drawSauceEditorScreen() { drawPacked(sauceEditorScreen, 1, 1); }
void drawConfigScreen() { drawPacked(configScreen, 1, 1); }
void drawFkeyEditorFrame() { drawPacked(fkeyEditorFrame, 2, 31); }
void drawPaletteEditorFrame() { drawPacked(paletteEditorFrame, 2, 43); }
void drawFontEditorFrame() { drawPacked(fontEditorFrame, layout.canvasTop, 29); }
void drawExitScreen() { drawPacked(exitScreen, 1, 1); }
