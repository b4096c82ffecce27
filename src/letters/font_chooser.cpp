/*
 * Runs the Ctrl+L font chooser as a modal Dialog. FontChooser takes the catalogue found, restores
 * the text, style and selection from chooserMemory, and redraws the list, the typed text, the
 * style line and a live preview after each key. Enter and Esc both write those three back with
 * remember. Enter also starts the letter tool with the selected font and style when there is a
 * font. chooseLetterFont builds the chooser, runs it, asks for a full redraw and, after a choice,
 * posts a notice naming the font.
 */
#include "letters/font_chooser.h"
#include <algorithm>
#include <string>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/item_list.h"
#include "console/keyboard_input.h"
#include "console/notices.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "letters/font_catalogue.h"
#include "letters/letter_setting.h"
#include "letters/letter_tool.h"
#include "platform/cp437.h"
#include "platform/video.h"

namespace {

constexpr int kListRow = 3;
// Seven entries are visible; draw scrolls top_ so that the selected entry is among them.
constexpr int kListRows = 7;          // rows 3-9
constexpr int kTextRow = 11;
constexpr int kStyleRow = 12;
constexpr int kPreviewRow = 14;       // rows 14-24: fits a 24-row terminal
constexpr int kPreviewRows = 11;
// Typed text stops at 40 characters, and the text line is fitted to one more.
constexpr int kMaxText = 40;
constexpr std::uint8_t kSelected = 0x1F, kOther = 0x07;

// One list row: the font name in 13 columns, its type in 9, then the file name, with name and file
// passed through visibleText.
std::string entryText(const FoundFont& found) {
    return fitText(platform::cp437::visibleText(found.font.name), 13) +
           fitText(letterFontTypeName(found.font.type), 9) + platform::cp437::visibleText(found.file);
}

class FontChooser : public Dialog {
public:
    explicit FontChooser(FontCatalogue catalogue) : catalogue_(std::move(catalogue)) {
        ChooserMemory& memory = chooserMemory();
        text_ = memory.text;
        style_ = memory.style;
        // The remembered index is clamped because the catalogue may be shorter at this opening;
        // with no fonts it becomes 0.
        selected_ = std::clamp(memory.selected, 0, std::max(0, count() - 1));
    }

    void draw() override {
        // With selected_ 10 and 7 rows, top_ is clamped to 4..10, so a top_ of 2 becomes 4 and the
        // list shows entries 4 to 10.
        top_ = std::clamp(top_, std::max(0, selected_ - kListRows + 1), selected_);
        rows_.clear();
        for (int i = top_; i < std::min(count(), top_ + kListRows); ++i)
            rows_.add(entryText(catalogue_.fonts[static_cast<std::size_t>(i)]), 60, 5, kListRow + i - top_);
        rows_.selected = selected_ - top_;
        // All seven list rows are blanked first, so rows past a shorter list show no earlier text.
        for (int row = kListRow; row < kListRow + kListRows; ++row) writeAt(1, row, kOther, repeatChar(' ', 80));
        if (count() == 0) writeAt(5, kListRow, kOther, "No fonts found.");
        rows_.draw(kSelected, kOther);
        writePipe("|07Text: |15" + fitText(text_, kMaxText + 1), 3, kTextRow, false);
        // font() is called only when count() > 0, since it indexes the catalogue by selected_.
        const bool outline = count() > 0 && font().type == LetterFontType::Outline;
        writeAt(3, kStyleRow, 0x07,
                fitText(outline ? std::string("Style: ") + outlineStyleName(style_) + " (Tab: next style)" : "", 60));
        drawPreview();
    }
    void redraw() override {
        platform::video::clearScreen(7);
        writePipe("|B1|15 Block letters " + repeatChar(' ', 66), 1, 1, false);
        writePipe("|15Enter|07 sets letters in the font   |15Tab|07 outline style   |15Esc|07 leaves", 3,
                  kTextRow - 1, false);
        draw();
    }
    Turn handleKey(KeyEvent key) override {
        const int last = count() - 1;
        if (key.keyChar == 0) {
            switch (key.keyScan) {
                case keys::ScanUp: selected_ = std::max(0, selected_ - 1); return Turn::Redraw;
                // The outer max with 0 covers the empty catalogue, where last is -1.
                case keys::ScanDown: selected_ = std::max(0, std::min(last, selected_ + 1)); return Turn::Redraw;
                case keys::ScanPageUp: selected_ = std::max(0, selected_ - kListRows); return Turn::Redraw;
                case keys::ScanPageDown: selected_ = std::max(0, std::min(last, selected_ + kListRows)); return Turn::Redraw;
                case keys::ScanHome: selected_ = 0; return Turn::Redraw;
                case keys::ScanEnd: selected_ = std::max(0, last); return Turn::Redraw;
                default: return Turn::Stay;
            }
        }
        switch (key.keyChar) {
            case 13:
                remember();
                if (count() > 0) {
                    chosen = true;
                    startLetters({font(), style_});
                }
                return Turn::Close;
            case 27: remember(); return Turn::Close;
            // Tab cycles the four styles and wraps from Blocks back to Single; it also works for a
            // non-outline font, whose style is still kept and remembered.
            case 9: style_ = static_cast<OutlineStyle>((static_cast<int>(style_) + 1) % kOutlineStyleCount); return Turn::Redraw;
            case 8:
                if (!text_.empty()) text_.pop_back();
                return Turn::Redraw;
            default:
                // Other characters below 32 are ignored; a 41st character is dropped because the
                // text is already at kMaxText.
                if (key.keyChar >= 32 && text_.size() < kMaxText) text_.push_back(static_cast<char>(key.keyChar));
                return Turn::Redraw;
        }
    }
    bool chosen = false;

private:
    int count() const { return static_cast<int>(catalogue_.fonts.size()); }
    // Precondition: count() > 0, since selected_ indexes the catalogue directly.
    const LetterFont& font() const { return catalogue_.fonts[static_cast<std::size_t>(selected_)].font; }
    void remember() {
        ChooserMemory& memory = chooserMemory();
        memory.text = text_;
        memory.style = style_;
        memory.selected = selected_;
    }
    // The text set in the selected font, in the current colour, as much as fits.
    void drawPreview() {
        Cell* const screen = platform::video::textMemory();
        for (int row = 0; row < kPreviewRows; ++row)
            std::fill_n(screen + (kPreviewRow - 1 + row) * platform::video::kColumns, platform::video::kColumns, blankCell);
        if (count() == 0) return;
        // The text is set in the editor's current colour, so the preview shows what typing would
        // draw.
        const SetLetters set = setText(font(), text_, editorState.currentAttr, style_);
        for (int row = 0; row < std::min(set.height, kPreviewRows); ++row)
            for (int column = 0; column < std::min(set.width, platform::video::kColumns - 2); ++column)
                if (const SetCell& cell = set.at(column, row); cell.drawn)
                    screen[(kPreviewRow - 1 + row) * platform::video::kColumns + column + 2] = cell.cell;
    }

    FontCatalogue catalogue_;
    ItemList rows_;
    std::string text_;
    OutlineStyle style_ = OutlineStyle::Single;
    int selected_ = 0;
    int top_ = 0;
};

}  // namespace

void chooseLetterFont() {
    FontChooser chooser(findFonts());
    chooser.redraw();
    runModal(chooser);
    // The dialog drew over the whole screen, so the editor must repaint everything.
    redrawRequest = FullRedraw;
    if (chooser.chosen) {
        std::string name = letterChoice().font.name;
        std::replace(name.begin(), name.end(), '|', '!');   // no pipe codes of the file's
        noticeAfterRedraw("Block letters: " + name + " (Esc ends them, Ctrl+L another font)");
    }
}
