/*
 * Runs the reference-picture menu on the prompt rows and loads PNG files into the page's
 * reference. chooseReference loops on askOnPromptRow, whose key handler changes
 * editorPage.reference in place and redraws the canvas. The handler answers a value only for the
 * keys that leave the prompt. On kLoad the loop asks for a file name and calls loadReference,
 * which replaces the page's reference only when the file was read.
 */
#include "view/reference_menu.h"
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/line_input.h"
#include "console/menu.h"
#include "console/notices.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "platform/vga.h"
#include "view/png_picture.h"

namespace {

// The largest scale the > key reaches, in percent; the < key stops at 10.
constexpr int kMaxScale = 400;
constexpr int kLoad = 1, kDone = 2;   // the answers of the menu's keys that leave it

std::string stateText() {
    const ReferenceImage& r = editorPage.reference;
    if (r.empty()) return "|03Reference picture|08: |07none";
    return "|03Reference |07" + pipeLiteral(r.name) + (r.shown ? "" : " |08(|07hidden|08)") + " |07opacity |15" +
           numberText(r.opacity) + "% |07scale |15" + numberText(r.scale) + "% |07at |15" + numberText(r.left) +
           "|08,|15" + numberText(r.top);
}

// Asks for the file's name on the first prompt row; empty when Esc.
std::string askFileName() {
    writePrompt("|07The PNG file|08: ", 1, firstPromptRow(), true);
    writePrompt("", 1, secondPromptRow(), false);
    LineInputRequest request;
    request.maxLength = 60;
    request.attr = 7;
    request.column = static_cast<std::uint8_t>(platform::video::cursorColumn() + 1);
    request.row = static_cast<std::uint8_t>(platform::video::cursorRow() + 1);
    // An empty escape text makes Esc answer an empty name, which chooseReference takes as no file.
    request.escapeText = std::string();
    return lineInput(request);
}

}  // namespace

bool loadReference(const std::string& path, std::string& why) {
    PngPicture picture;
    if (!readPngFile(path, picture, why)) return false;
    ReferenceImage reference;
    // Keeps only what follows the last '/': "pics/cat.png" is named "cat.png", and a path with no
    // '/' is kept whole.
    reference.name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    reference.width = picture.width;
    reference.height = picture.height;
    // The dots move into a shared const vector, so copies of the reference share one buffer.
    reference.pixels = std::make_shared<const std::vector<std::uint32_t>>(std::move(picture.pixels));
    // The reference is replaced only here, after a successful read, so a failed load keeps the old
    // one; every other field takes ReferenceImage's defaults.
    editorPage.reference = std::move(reference);
    return true;
}

void chooseReference() {
    const auto drawRows = [] {
        writePrompt(stateText(), 1, firstPromptRow(), false);
        placeCursor(1, firstPromptRow());
        const MenuChoice choices[] = {{'L', "Load"}, {'S', "Show/hide"}, {'D', "Drop"}};
        writePrompt(menuText(choices) + "|07cursor keys move |15+ -|07 opacity |15< >|07 scale", 1, secondPromptRow(),
                    false);
    };
    for (;;) {
        // Answers kDone or kLoad to leave the prompt and nullopt to stay; every other key acts on
        // the reference at once.
        const int answer = askOnPromptRow(drawRows, [](const KeyEvent& key) -> std::optional<int> {
            ReferenceImage& r = editorPage.reference;
            const char ch = upperChar(static_cast<char>(key.keyChar));
            if (ch == keys::Escape || ch == keys::Enter) return kDone;
            if (ch == 'L') return kLoad;
            if (ch == 'D') r = ReferenceImage{};
            if (ch == 'S') r.shown = !r.shown;
            // Opacity moves in steps of 10 within 0 to 100; from 95, + gives 100.
            if (ch == '+' || ch == '=') r.opacity = std::min(r.opacity + 10, 100);
            if (ch == '-') r.opacity = std::max(r.opacity - 10, 0);
            if (ch == '>' || ch == '.') r.scale = std::min(r.scale + 10, kMaxScale);
            if (ch == '<' || ch == ',') r.scale = std::max(r.scale - 10, 10);
            // A keyChar of 0 marks an extended key, whose scan code is the high byte of keyCode.
            if (key.keyChar == 0) {
                // Half a cell across is 4 dots for both 8- and 9-dot cells, because 9 / 2 rounds
                // down; down it is half the font height, 8 for a 16-dot font.
                const int cellWidth = platform::vga::eightDotCells() ? 8 : 9;
                const int half = platform::video::fontHeight() / 2;
                switch (key.keyCode >> 8) {
                    case keys::ScanLeft: r.left -= cellWidth / 2; break;
                    case keys::ScanRight: r.left += cellWidth / 2; break;
                    case keys::ScanUp: r.top -= half; break;
                    case keys::ScanDown: r.top += half; break;
                    default: break;
                }
            }
            redrawCanvas();
            return std::nullopt;
        });
        if (answer == kDone) break;
        const std::string path = askFileName();
        showCursor(false);
        // Esc on the file name goes back to the menu.
        if (path.empty()) continue;
        std::string why;
        if (!loadReference(path, why)) {
            fullRedraw();
            noticeAfterRedraw("|07" + pipeLiteral(why));
            // A failed load leaves the menu, with the reason queued to show after the full redraw.
            break;
        }
        redrawCanvas();
    }
    fullRedraw();
}
