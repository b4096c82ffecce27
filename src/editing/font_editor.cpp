/*
 * Edits the active font's glyphs, 16 bytes each, one byte per pixel row. A session keeps the pixel
 * cursor, which window has focus, the help view, a clipboard and a copy of the font taken on
 * entry. Each key goes first to the focused window's handler (glyph grid or character table), and
 * only if that handler declines does it reach commonKey. Every glyph change goes through
 * replaceGlyph, which writes into activeFont and loads the font straight away, so the screen shows
 * each edit at once. The selected character is a global that keeps its value from one run to the
 * next.
 */
#include "editing/font_editor.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/packed_image.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "platform/keyboard.h"
#include "platform/video.h"

// The glyph being edited; its bytes start at activeFont + 16 * fontEditorChar.
std::uint8_t fontEditorChar = 65;

void resetFontEditor() { fontEditorChar = 65; }

namespace {

// In each glyph byte, bit 7 is the leftmost pixel and bit 0 the rightmost.
constexpr int kRows = 16;
using Glyph = std::array<std::uint8_t, kRows>;

// Screen places, as rows below the canvas's first screen row T.
constexpr int kGridTop = 3;          // pixel row r at T + r + 2
constexpr int kTableTop = 3;         // table row a (0-15) at T + a + 3
constexpr int kTableColumn = 60;
constexpr int kInfoColumn = 31, kInfoTop = 20;
constexpr std::uint8_t kSetAttr = 0x0F, kClearAttr = 0x08, kCursorSetAttr = 0x7F, kCursorClearAttr = 0x78;
constexpr std::uint8_t kSelectedAttr = 0x7F, kOtherAttr = 0x08, kFieldAttr = 0x03;
constexpr int kViews = 3;

// Holds the state of one editor run, built fresh each time runFontEditor is called.
struct EditorSession {
    // Filled in runFontEditor before any edit is made, so key 0x1300 can bring back the font as it
    // was on entry.
    std::uint8_t entryCopy[sizeof resetFont];
    Glyph clipboard{};
    int view = 0;
    // Stored as 1 to 16, so it is reduced by 1 before it indexes a Glyph.
    int pixelRow = 1;       // 1-16
    int pixelBit = 7;       // 7 (leftmost) to 0
    // True while the grid has focus; this decides which key handler sees the arrow keys first.
    bool glyphWindow = true;
};

int top() { return layout.canvasTop; }

// For example, character 65 starts at byte 1040 of activeFont.
std::uint8_t* glyph() { return activeFont + kRows * fontEditorChar; }

Glyph current() {
    Glyph g;
    std::copy_n(glyph(), kRows, g.begin());
    return g;
}

// Loading the font after the copy is what makes the edit visible at once.
void replaceGlyph(const Glyph& g) {
    std::copy(g.begin(), g.end(), glyph());
    loadFont(activeFont);
}

// Each pixel is three screen columns wide, at column 54 - 3 * b, so bit 7 lands at column 33 and
// bit 0 at column 54; pixel row r lands on screen row top() + r + 2.
void drawGrid(const EditorSession& s) {
    const std::uint8_t* g = glyph();
    for (int r = 1; r <= kRows; ++r) {
        for (int b = 7; b >= 0; --b) {
            const bool set = g[r - 1] & (1 << b);
            // The cursor is highlighted only while the grid has focus.
            const bool underCursor = s.glyphWindow && r == s.pixelRow && b == s.pixelBit;
            const std::uint8_t attr = underCursor ? (set ? kCursorSetAttr : kCursorClearAttr)
                                                  : (set ? kSetAttr : kClearAttr);
            writeAt(54 - 3 * b, top() + r + kGridTop - 1, attr, "\x07\x08\x09");
        }
    }
}

// Lays all 256 codes out as 16 rows of 16, with code 16a + b at column 60 + b. For example, 65
// gives a = 4 and b = 1, which puts it at column 61 on screen row top() + 7.
void drawTable() {
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) {
            const int code = 16 * a + b;
            writeAt(kTableColumn + b, top() + a + kTableTop, code == fontEditorChar ? kSelectedAttr : kOtherAttr,
                    std::string(1, static_cast<char>(code)));
        }
}

// The character's fields of view 0, written in place.
void drawCharacterFields() {
    // Fills the blanks left in view 0's template: the decimal code padded to 3 characters, the hex
    // code on the next row, and runs of the character itself that act as a tiling sample.
    const char c = static_cast<char>(fontEditorChar);
    const int row = top() + kInfoTop;
    writeAt(42, row, kFieldAttr, fitText(numberText(fontEditorChar), 3));
    writeAt(55, row, kFieldAttr, std::string(20, c));
    writeAt(44, row + 1, kFieldAttr, hexByte(fontEditorChar));
    writeAt(48, row + 1, kFieldAttr, std::string(27, c));
    writeAt(42, row + 2, kFieldAttr, std::string(1, c));
    writeAt(48, row + 2, kFieldAttr, std::string(27, c));
}

void drawView(int view) {
    static const std::string kViewLines[kViews][3] = {
        {"   |15 ASCII |03#" + std::string(3 + 3, ' ') + "|15TILING |03" + std::string(20 + 4, ' ') + "|08\xB3",
         "   |15   HEX |03$00" + std::string(2 + 2 + 27 + 4, ' ') + "|08\xB3",
         "   |15SYMBOL |03\"" + std::string(1, ' ') + "\"" + std::string(4 + 27 + 4, ' ') + "|08\xB3"},
        {" |15ARROWS |03Move Cursor    |15INS/DEL     |03Fill/Clear   |08\xB3",
         " |15TAB    |03Switch Window  |15ALT+ARROWS  |03Character    |08\xB3",
         " |15SPACE  |03Toggle Pixel   |15CTRL+ARROWS |03Scroll Char  |08\xB3"},
        {"|15CTRL+X |03X Flip  |15ALT+X |03Cut    |15CTRL+D |03Default Char |08\xB3",
         "|15CTRL+Y |03Y Flip  |15ALT+C |03Copy   |15ALT+R  |03Reset Font   |08\xB3",
         "|15CTRL+I |03Invert  |15ALT+V |03Paste  |15ALT+D  |03Default Font |08\xB3"},
    };
    // Each view writes three rows, starting at column 31 and screen row top() + 20.
    for (int i = 0; i < 3; ++i) writePrompt(kViewLines[view][i], kInfoColumn, top() + kInfoTop + i, false);
    // The character itself is written in place: it may be a bar or a control code.
    if (view == 0) drawCharacterFields();
}

// A code outside 0 to 255 is ignored, so stepping left from 0 or right from 255 does nothing;
// re-selecting the current code skips the redraw.
void selectCharacter(const EditorSession& s, int code) {
    if (code < 0 || code > 255 || code == fontEditorChar) return;
    fontEditorChar = static_cast<std::uint8_t>(code);
    drawTable();
    if (s.view == 0) drawCharacterFields();
}

// Glyph transformations, each building the new glyph from the old one.
Glyph scrolledLeft(const Glyph& g) {
    Glyph n;
    // Rotates each row one pixel left, and the leftmost pixel wraps round to the right. For
    // example, 0x81 becomes 0x03.
    for (int r = 0; r < kRows; ++r) n[r] = static_cast<std::uint8_t>(g[r] << 1 | g[r] >> 7);
    return n;
}
Glyph scrolledRight(const Glyph& g) {
    Glyph n;
    // For example, 0x81 becomes 0xC0 as the right edge wraps round to the left.
    for (int r = 0; r < kRows; ++r) n[r] = static_cast<std::uint8_t>(g[r] >> 1 | g[r] << 7);
    return n;
}
Glyph scrolledUp(const Glyph& g) {
    Glyph n;
    // Row 0 takes the old row 1, and row 15 takes the old row 0.
    for (int r = 0; r < kRows; ++r) n[r] = g[(r + 1) % kRows];
    return n;
}
Glyph scrolledDown(const Glyph& g) {
    Glyph n;
    for (int r = 0; r < kRows; ++r) n[r] = g[(r + kRows - 1) % kRows];
    return n;
}
Glyph flippedX(const Glyph& g) {
    Glyph n;
    for (int r = 0; r < kRows; ++r) {
        std::uint8_t m = 0;
        for (int b = 0; b < 8; ++b)
            if (g[r] & (1 << b)) m = static_cast<std::uint8_t>(m | (0x80 >> b));
        n[r] = m;
    }
    return n;
}
Glyph flippedY(const Glyph& g) {
    Glyph n;
    std::reverse_copy(g.begin(), g.end(), n.begin());
    return n;
}
Glyph inverted(const Glyph& g) {
    Glyph n;
    for (int r = 0; r < kRows; ++r) n[r] = static_cast<std::uint8_t>(~g[r]);
    return n;
}
Glyph filledWith(std::uint8_t row) {
    Glyph n;
    n.fill(row);
    return n;
}

// The pixel under the cursor: toggled (0), set (1) or cleared (-1).
void changePixel(const EditorSession& s, int how) {
    // Edits a copy of the glyph, then writes it back through replaceGlyph.
    Glyph g = current();
    std::uint8_t& row = g[s.pixelRow - 1];
    const auto bit = static_cast<std::uint8_t>(1 << s.pixelBit);
    row = static_cast<std::uint8_t>(how == 0 ? row ^ bit : how > 0 ? row | bit : row & ~bit);
    replaceGlyph(g);
}

// Copies a whole font, sizeof resetFont bytes, then loads it.
void replaceFont(const std::uint8_t* font) {
    std::memcpy(activeFont, font, sizeof resetFont);
    loadFont(activeFont);
}

// Keys of the glyph window only; false for any other key.
bool glyphWindowKey(EditorSession& s, std::uint16_t code) {
    // Codes come in pairs, such as 0x4800 and 0x48E0, so both variants of a key do the same thing.
    // The cursor is clamped and does not wrap. Moving left raises pixelBit because bit 7 is the
    // leftmost pixel.
    switch (code) {
        case 0x4800: case 0x48E0: if (s.pixelRow > 1) --s.pixelRow; return true;
        case 0x5000: case 0x50E0: if (s.pixelRow < kRows) ++s.pixelRow; return true;
        case 0x4B00: case 0x4BE0: if (s.pixelBit < 7) ++s.pixelBit; return true;
        case 0x4D00: case 0x4DE0: if (s.pixelBit > 0) --s.pixelBit; return true;
        case 0x4900: case 0x49E0: selectCharacter(s, fontEditorChar - 1); return true;
        case 0x5100: case 0x51E0: selectCharacter(s, fontEditorChar + 1); return true;
        // Toggles the pixel, then moves the cursor one to the right, stopping at bit 0.
        case 0x3920:
            changePixel(s, 0);
            if (s.pixelBit > 0) --s.pixelBit;
            return true;
        case 0x1C0D: case 0xE00D: changePixel(s, 0); return true;
        case 0x4E2B: changePixel(s, 1); return true;
        case 0x4A2D: changePixel(s, -1); return true;
        // The key falls through to commonKey.
        default: return false;
    }
}

// Arrow keys of the character window; false for any other key.
bool characterWindowKey(const EditorSession& s, std::uint16_t code) {
    // Up and down step by 16, one table row, and are guarded so they never wrap. For example, from
    // 239 down reaches 255, while from 240 nothing happens. These keys return true even when
    // nothing moved, so commonKey never sees them.
    switch (code) {
        case 0x4800: case 0x48E0: if (fontEditorChar > 15) selectCharacter(s, fontEditorChar - 16); return true;
        case 0x5000: case 0x50E0: if (fontEditorChar <= 239) selectCharacter(s, fontEditorChar + 16); return true;
        case 0x4B00: case 0x4BE0: selectCharacter(s, fontEditorChar - 1); return true;
        case 0x4D00: case 0x4DE0: selectCharacter(s, fontEditorChar + 1); return true;
        default: return false;
    }
}

// Keys of both windows.
void commonKey(EditorSession& s, std::uint16_t code) {
    // Reached only for keys that the focused window's handler declined.
    switch (code) {
        case 0x0F09: case 0x0F00:
            s.glyphWindow = !s.glyphWindow;
            if (!s.glyphWindow) drawTable();
            break;
        // These keys move the selection the same way as the table's arrows, but work from either
        // window.
        case 0x9800: if (fontEditorChar > 15) selectCharacter(s, fontEditorChar - 16); break;
        case 0xA000: if (fontEditorChar <= 239) selectCharacter(s, fontEditorChar + 16); break;
        case 0x9B00: selectCharacter(s, fontEditorChar - 1); break;
        case 0x9D00: selectCharacter(s, fontEditorChar + 1); break;
        case 0x52E0: replaceGlyph(filledWith(0xFF)); break;
        case 0x53E0: replaceGlyph(filledWith(0x00)); break;
        case 0x7300: case 0x73E0: replaceGlyph(scrolledLeft(current())); break;
        case 0x7400: case 0x74E0: replaceGlyph(scrolledRight(current())); break;
        case 0x8D00: case 0x8DE0: replaceGlyph(scrolledUp(current())); break;
        case 0x9100: case 0x91E0: replaceGlyph(scrolledDown(current())); break;
        case 0x2D18: replaceGlyph(flippedX(current())); break;
        case 0x1519: replaceGlyph(flippedY(current())); break;
        case 0x1709: replaceGlyph(inverted(current())); break;
        case 0x2E00: s.clipboard = current(); break;
        // A glyph with no set pixel is not cut, so the clipboard keeps what it held before.
        case 0x2D00: {
            const Glyph g = current();
            if (std::any_of(g.begin(), g.end(), [](std::uint8_t row) { return row != 0; })) {
                s.clipboard = g;
                replaceGlyph(filledWith(0x00));
            }
            platform::keyboard::flush();
            break;
        }
        // The clipboard starts all zeros, so pasting before any copy or cut clears the glyph.
        case 0x2F00: replaceGlyph(s.clipboard); break;
        // Takes the selected character's 16 bytes from resetFont, which leaves the other glyphs
        // untouched.
        case 0x2004: replaceGlyph([] {
                         Glyph g;
                         std::copy_n(resetFont + kRows * fontEditorChar, kRows, g.begin());
                         return g;
                     }());
            break;
        // Replaces all 256 glyphs from resetFont, while 0x1300 below restores the font as it was
        // on entry.
        case 0x2000: replaceFont(resetFont); break;
        case 0x1300: replaceFont(s.entryCopy); break;
        case 0x2C5A: case 0x2C7A:
            // Adding kViews - 1 keeps the result from going negative, so view 0 goes back to view
            // 2.
            s.view = (s.view + kViews - 1) % kViews;
            drawView(s.view);
            break;
        case 0x2D58: case 0x2D78:
            s.view = (s.view + 1) % kViews;
            drawView(s.view);
            break;
        default: break;
    }
}

struct FontEditor : Dialog {
    EditorSession session;

    // Repaints only the grid; the table, view and frame are drawn elsewhere.
    void draw() override { drawGrid(session); }
    // The frame stands over the canvas window, which shows left of it.
    void redraw() override {
        redrawCanvas();
        drawStatusBar();
        drawFontEditorFrame();
        drawView(session.view);
        drawTable();
        draw();
    }
    // 0x011B closes the editor. Every other key, including one that nothing handles, asks for a
    // redraw.
    Turn handleKey(KeyEvent key) override {
        if (key.keyCode == 0x011B) return Turn::Close;
        EditorSession& s = session;
        if (!(s.glyphWindow ? glyphWindowKey(s, key.keyCode) : characterWindowKey(s, key.keyCode)))
            commonKey(s, key.keyCode);
        return Turn::Redraw;
    }
};

}  // namespace

void runFontEditor() {
    FontEditor editor;
    // The copy is taken before the loop starts, so it holds the font as it was before any edit.
    std::memcpy(editor.session.entryCopy, activeFont, sizeof editor.session.entryCopy);
    showCursor(false);
    drawFontEditorFrame();
    platform::video::setSpareRow(platform::video::fixedRow());  // the frame fills every other row
    drawView(editor.session.view);
    drawTable();
    // Flushing the keyboard keeps keys typed before the editor opened from being taken as edits.
    platform::keyboard::flush();
    runModal(editor);

    // Once the loop ends, activeFont passes through stampInterfaceGlyphs and is then loaded again.
    stampInterfaceGlyphs(activeFont);
    loadFont(activeFont);
    showInsertMode();
}
