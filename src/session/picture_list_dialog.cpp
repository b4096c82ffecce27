/*
 * Shows a session's pictures as a scrolling list on a screen of its own and answers the index the
 * artist picks. PictureChooser keeps the selection as an index into the whole list, plus the first
 * row shown. handleKey moves the selection, and draw works out the visible window from it and
 * refills an ItemList with those rows. redraw paints the fixed heading and help, then calls draw.
 */
#include "session/picture_list_dialog.h"
#include <algorithm>
#include <string>
#include "console/dialog_loop.h"
#include "console/item_list.h"
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "platform/cp437.h"
#include "platform/video.h"

namespace {

constexpr int kFirstRow = 4;
constexpr int kShownRows = 18;  // rows 4-21: fits a 24-row terminal too
constexpr int kTextWidth = 71;  // shown from column 5, 72 wide
constexpr std::uint8_t kSelected = 0x1F, kOther = 0x07;

std::string entryText(const session::PictureList& list, std::size_t i) {
    const session::PictureEntry& entry = list.pictures[i];
    return padLeft(numberText(static_cast<std::int32_t>(i + 1)), 3, ' ') + "  " +
           platform::cp437::visibleText(entry.name) + "  (" + numberText(entry.width) + " x " +
           numberText(static_cast<std::int32_t>(entry.lines)) + ")";
}

class PictureChooser : public Dialog {
public:
    explicit PictureChooser(const session::PictureList& list) : list_(list) {}
    std::optional<std::uint16_t> chosen;

    void draw() override {
        // The rows shown: from top_, the selected one always among them.
        const int count = static_cast<int>(list_.pictures.size());
        // The clamp keeps the selection among the 18 rows shown while moving the window as little
        // as possible. With top_ 0 and selected_ 25, the bounds are 8 and 25, so rows 8 to 25 show
        // and the selection sits on the last one.
        top_ = std::clamp(top_, std::max(0, selected_ - kShownRows + 1), selected_);
        rows_.clear();
        for (int i = top_; i < std::min(count, top_ + kShownRows); ++i)
            rows_.add(entryText(list_, static_cast<std::size_t>(i)), kTextWidth, 5, kFirstRow + i - top_);
        // The ItemList numbers only the rows it holds, so the selection is made relative to the
        // first row shown.
        rows_.selected = selected_ - top_;
        // Every row is blanked first, so a window showing fewer entries leaves no old lines
        // behind.
        for (int row = kFirstRow; row < kFirstRow + kShownRows; ++row) writeAt(1, row, kOther, repeatChar(' ', 80));
        rows_.draw(kSelected, kOther);
        writeAt(5, kFirstRow - 1, 0x08, top_ > 0 ? "  (more above)" : std::string(14, ' '));
        writeAt(5, kFirstRow + kShownRows, 0x08,
                top_ + kShownRows < count ? "  (more below)" : std::string(14, ' '));
    }
    void redraw() override {
        platform::video::clearScreen(7);
        writePipe("|B1|15 Drawing together " + repeatChar(' ', 63), 1, 1, false);
        writePipe("|07The session's server holds |15" + numberText(static_cast<std::int32_t>(list_.pictures.size())) +
                      "|07 pictures. Which one do you draw on?",
                  3, 2, false);
        writePipe("|15Enter|07 opens the picture   |15Esc|07 leaves without joining", 3, kFirstRow + kShownRows + 2,
                  false);
        draw();
    }
    Turn handleKey(KeyEvent key) override {
        const int last = static_cast<int>(list_.pictures.size()) - 1;
        // Keys without a character are the moving keys, handled here on the whole list's index so
        // paging reaches past the rows on screen. Every other key goes to the ItemList.
        if (key.keyChar == 0) {
            switch (key.keyScan) {
                case keys::ScanUp: selected_ = std::max(0, selected_ - 1); return Turn::Redraw;
                case keys::ScanDown: selected_ = std::min(last, selected_ + 1); return Turn::Redraw;
                case keys::ScanPageUp: selected_ = std::max(0, selected_ - kShownRows); return Turn::Redraw;
                case keys::ScanPageDown: selected_ = std::min(last, selected_ + kShownRows); return Turn::Redraw;
                case keys::ScanHome: selected_ = 0; return Turn::Redraw;
                case keys::ScanEnd: selected_ = last; return Turn::Redraw;
                default: return Turn::Stay;
            }
        }
        switch (rows_.handleKey(key)) {
            // selected_ is the whole list's 0-based index, not the row on screen. A close through
            // Left leaves chosen empty.
            case ItemList::Action::Chosen: chosen = static_cast<std::uint16_t>(selected_); return Turn::Close;
            case ItemList::Action::Left: return Turn::Close;
            default: return Turn::Stay;
        }
    }

private:
    const session::PictureList& list_;
    ItemList rows_;
    int selected_ = 0;
    int top_ = 0;
};

}  // namespace

std::optional<std::uint16_t> askForPicture(const session::PictureList& list) {
    // An empty list answers nothing without painting a screen.
    if (list.pictures.empty()) return std::nullopt;
    PictureChooser chooser(list);
    chooser.redraw();
    runModal(chooser);
    return chooser.chosen;
}
