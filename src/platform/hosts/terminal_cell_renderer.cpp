#include "platform/hosts/terminal_cell_renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/hosts/terminal_glyphs.h"
#include "platform/hosts/terminal_graphics.h"
#include "platform/hosts/terminal_sgr.h"
#include "platform/mouse.h"
#include "platform/video.h"

namespace platform::terminal {
namespace {

enum class View { None, Text, Graphics };

// Where the frame stands on the terminal.
struct Placement {
    View view = View::None;
    int width = 0, rows = 0, left = 0, top = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// A run of frame rows moved up (shift > 0) or down by shift rows.
struct Scroll {
    int top = 0, bottom = -1;
    int shift = 0;
};

Shown unknownCell() {
    Shown unknown;
    unknown.fg = kUnknownColour;  // nothing matches: the cell is sent
    return unknown;
}

class CellRenderer final : public TerminalRenderer {
public:
    bool fits(bool graphics, const TerminalSize& size) const override;
    void redrawAll() override { repaint_ = true; }
    CursorPlace draw(const ScreenState& screen, const TerminalSize& size, std::string& out) override;
    PointerPlace pointerAt(int column, int row) const override;

private:
    void place(const Placement& placement, StringSink& out);
    void chooseRows(const ScreenState& screen, int height, int rows);
    void panWindow(const ScreenState& screen, int height, int rows);
    void buildText(const ScreenState& screen);
    void buildGraphics(const ScreenState& screen, const GraphicsLayout& layout);
    Scroll findScroll(const ScreenState& screen) const;
    void scrollRows(const ScreenState& screen, StringSink& out);
    CursorPlace sendFrame(const ScreenState& screen, StringSink& out);
    void moveTo(StringSink& out, int x, int y);
    void sendRow(StringSink& out, int y);
    bool rowChanged(int y) const;
    int emulatedRow(int row) const;
    int frameRow(int emulated) const;

    Placement at_;
    int termColumns_ = 80;
    int unitsX_ = 8, unitsY_ = 8;       // mouse driver units per terminal cell
    std::vector<Shown> shown_;          // what the terminal shows, frame row by row
    std::vector<Shown> next_;           // what it should show
    std::vector<int> rowMap_;           // frame row -> emulated row
    int panTop_ = 0;                    // first shown row of a short terminal's window
    std::array<Cell, video::kColumns * video::kMaxRows> lastText_{};  // the text memory last shown
    bool repaint_ = true;
    Pen pen_;
    int cursorX_ = -1, cursorY_ = -1;   // the terminal cursor; -1: not known
    GlyphMatcher glyphs_;
    std::vector<HalfBlocks> halfBlocks_;
};

bool CellRenderer::fits(bool graphics, const TerminalSize& size) const {
    if (!size.known) return true;
    if (graphics) return graphicsLayout(size.columns, size.rows).scale != 0;
    return size.rows >= kMinTextRows && size.columns >= video::kColumns;
}

CursorPlace CellRenderer::draw(const ScreenState& screen, const TerminalSize& size, std::string& bytes) {
    StringSink out{bytes};
    termColumns_ = size.columns;
    pen_.depth = size.colours;
    GraphicsLayout layout;
    Placement p;
    int height;
    if (screen.graphics) {
        // Two pixel squares per cell with the upper half block, scaled down.
        layout = graphicsLayout(size.known ? size.columns : 80, size.known ? size.rows : 25);
        p = {View::Graphics, layout.columns, layout.rows};
        height = layout.rows;
    } else {
        p = {View::Text, video::kColumns, screen.textRows};
        height = screen.textRows;
    }
    // A terminal shorter than the screen shows part of it (see chooseRows).
    p.rows = size.known ? std::min(height, size.rows) : height;
    p.left = size.known ? (size.columns - p.width) / 2 : 0;
    p.top = size.known ? (size.rows - p.rows) / 2 : 0;
    place(p, out);
    chooseRows(screen, height, p.rows);
    next_.resize(static_cast<std::size_t>(at_.width * at_.rows));
    if (screen.graphics)
        buildGraphics(screen, layout);
    else
        buildText(screen);
    scrollRows(screen, out);
    return sendFrame(screen, out);
}

// A frame in a new place (or after redrawAll) starts from a cleared terminal.
void CellRenderer::place(const Placement& placement, StringSink& out) {
    if (!repaint_ && placement == at_) return;
    putMarginPen(out, pen_);
    putText(out, "\x1b[2J");
    cursorX_ = cursorY_ = -1;
    at_ = placement;
    shown_.assign(static_cast<std::size_t>(at_.width * at_.rows), unknownCell());
    repaint_ = false;
}

// Which emulated rows the terminal shows, top to bottom. All of them when it
// has the room; otherwise see panWindow. A dialog's spare row is left out
// instead when that is enough for the rest to fit.
void CellRenderer::chooseRows(const ScreenState& screen, int height, int rows) {
    rowMap_.clear();
    if (screen.graphics || rows >= height) {
        for (int y = 0; y < rows; ++y) rowMap_.push_back(y);
        return;
    }
    if (const int spare = screen.spareRow; spare >= 0 && spare < height && rows == height - 1) {
        for (int y = 0; y < height; ++y)
            if (y != spare) rowMap_.push_back(y);
        return;
    }
    panWindow(screen, height, rows);
}

// The kept rows (the status bar, and a message left on a prompt row) and a
// window of the others that keeps the text cursor in view, and the rows that
// changed since the last frame when they fit in it together with the cursor
// (a prompt under the cursor's row). The window moves as little as it can.
void CellRenderer::panWindow(const ScreenState& screen, int height, int rows) {
    std::vector<int> kept;
    for (const int row : {screen.fixedRow, screen.messageRow})
        if (row >= 0 && row < height && static_cast<int>(kept.size()) + 1 < rows) kept.push_back(row);
    std::sort(kept.begin(), kept.end());
    auto isKept = [&](int row) { return std::binary_search(kept.begin(), kept.end(), row); };
    const int others = height - static_cast<int>(kept.size());
    const int window = rows - static_cast<int>(kept.size());
    auto index = [&](int row) {
        return row - static_cast<int>(std::lower_bound(kept.begin(), kept.end(), row) - kept.begin());
    };
    int first = others, last = -1;
    for (int y = 0; y < height; ++y) {
        if (isKept(y)) continue;
        if (std::equal(screen.cells + y * video::kColumns, screen.cells + (y + 1) * video::kColumns,
                       lastText_.begin() + y * video::kColumns))
            continue;
        first = std::min(first, index(y));
        last = std::max(last, index(y));
    }
    const ScreenState::Cursor& cursor = screen.cursor;
    if (cursor.visible && !isKept(cursor.row) && cursor.row < height) {
        const int at = index(cursor.row);
        if (last < 0 || std::max(last, at) - std::min(first, at) >= window) first = last = at;
        first = std::min(first, at);
        last = std::max(last, at);
    }
    if (last >= 0 && last - first < window) {
        if (first < panTop_) panTop_ = first;
        if (last >= panTop_ + window) panTop_ = last - window + 1;
    }
    panTop_ = std::clamp(panTop_, 0, others - window);
    for (int y = 0, i = 0; y < height; ++y) {
        if (isKept(y) || (i >= panTop_ && i < panTop_ + window)) rowMap_.push_back(y);
        if (!isKept(y)) ++i;
    }
}

// The text frame: each code as the character nearest in shape to its glyph in
// the font, and while a paste is typed its progress over the last row.
void CellRenderer::buildText(const ScreenState& screen) {
    unitsX_ = mouse::unitsPerColumn();
    unitsY_ = mouse::unitsPerRow();
    const TextColours colours{screen.colours, screen.blinkMode};
    const auto& lookalike = glyphs_.nearest(screen.font, screen.fontHeight);
    const int width = at_.width;
    for (int y = 0; y < at_.rows; ++y) {
        const Cell* row = screen.cells + rowMap_[static_cast<std::size_t>(y)] * video::kColumns;
        for (int x = 0; x < width; ++x) {
            Shown& s = next_[static_cast<std::size_t>(y * width + x)] = colours.shown(row[x]);
            s.ch = lookalike[row[x].ch];
        }
    }
    std::copy_n(screen.cells, lastText_.size(), lastText_.begin());
    if (!screen.lastRowOverlay) return;
    Shown* last = next_.data() + static_cast<std::size_t>((at_.rows - 1) * width);
    for (int x = 0; x < width; ++x) last[x] = colours.shown(screen.lastRowOverlay[x]);
}

void CellRenderer::buildGraphics(const ScreenState& screen, const GraphicsLayout& layout) {
    unitsX_ = 2 * layout.scale;  // two driver units per pixel across
    unitsY_ = 2 * layout.scale;  // a cell holds two squares of `scale` pixel rows
    graphicsCells(layout, screen.pixels, screen.dac.data(), halfBlocks_);
    for (std::size_t i = 0; i < next_.size(); ++i) {
        Shown& s = next_[i];
        s.ch = U'\u2580';  // upper half block
        s.fg = halfBlocks_[i].upper;
        s.bg = halfBlocks_[i].lower;
        s.blink = false;
    }
}

// When the rows of the frame moved up or down as a whole (scrolling, or the
// window of a short terminal panning), the terminal can move them itself
// inside a scroll region; only the rows that come in are then sent. The
// region leaves out the fixed row and a message row at the top or bottom.
// The answer's shift is 0 when moving rows would not pay.
Scroll CellRenderer::findScroll(const ScreenState& screen) const {
    Scroll band{0, at_.rows - 1, 0};
    std::vector<int> kept;
    for (const int row : {screen.fixedRow, screen.messageRow})
        if (const int frame = frameRow(row); row >= 0 && frame >= 0) kept.push_back(frame);
    std::sort(kept.begin(), kept.end());
    for (const int frame : kept)
        if (frame == band.top) ++band.top;
    for (auto k = kept.rbegin(); k != kept.rend(); ++k)
        if (*k == band.bottom) --band.bottom;
    for (const int frame : kept)
        if (frame > band.top && frame < band.bottom) return band;
    const int n = band.bottom - band.top + 1;
    if (n < 3) return band;
    const auto w = static_cast<std::size_t>(at_.width);
    auto rowHash = [&](const std::vector<Shown>& cells, int y) {
        std::uint64_t h = 1469598103934665603ull;
        for (std::size_t x = 0; x < w; ++x) {
            const Shown& s = cells[static_cast<std::size_t>(y) * w + x];
            h = (h ^ (std::uint64_t(s.fg) << 32 | s.bg)) * 1099511628211ull;
            h = (h ^ (std::uint64_t(s.ch) << 1 | s.blink)) * 1099511628211ull;
        }
        return h;
    };
    std::vector<std::uint64_t> fresh(static_cast<std::size_t>(at_.rows)), old(fresh.size());
    for (int y = band.top; y <= band.bottom; ++y) {
        fresh[static_cast<std::size_t>(y)] = rowHash(next_, y);
        old[static_cast<std::size_t>(y)] = rowHash(shown_, y);
    }
    auto sameRow = [&](int y, int from) {
        return fresh[static_cast<std::size_t>(y)] == old[static_cast<std::size_t>(from)] &&
               std::equal(next_.begin() + y * at_.width, next_.begin() + (y + 1) * at_.width,
                          shown_.begin() + from * at_.width);
    };
    auto matches = [&](int d) {
        int count = 0;
        for (int y = band.top; y <= band.bottom; ++y)
            if (y + d >= band.top && y + d <= band.bottom && sameRow(y, y + d)) ++count;
        return count;
    };
    const int unmoved = matches(0);
    int bestCount = unmoved;
    for (int d = 1; d < n; ++d)
        for (int shift : {d, -d})
            if (const int count = matches(shift); count > bestCount) band.shift = shift, bestCount = count;
    if (bestCount < unmoved + 2) band.shift = 0;
    return band;
}

void CellRenderer::scrollRows(const ScreenState& screen, StringSink& out) {
    const Scroll scroll = findScroll(screen);
    if (scroll.shift == 0) return;
    // Scrolled-in rows take the pen's background: outside the emulated
    // screen (a wider terminal) that must be the margins' black.
    if (at_.width < termColumns_) putMarginPen(out, pen_);
    putText(out, "\x1b[");
    putNumber(out, static_cast<unsigned>(at_.top + scroll.top + 1));
    out.put(";", 1);
    putNumber(out, static_cast<unsigned>(at_.top + scroll.bottom + 1));
    putText(out, "r\x1b[");
    if (std::abs(scroll.shift) > 1) putNumber(out, static_cast<unsigned>(std::abs(scroll.shift)));
    putText(out, scroll.shift > 0 ? "S\x1b[r" : "T\x1b[r");
    cursorX_ = cursorY_ = 0;  // both region commands home the cursor
    const auto w = static_cast<std::size_t>(at_.width);
    std::vector<Shown> moved(shown_);
    for (int y = scroll.top; y <= scroll.bottom; ++y) {
        const int from = y + scroll.shift;
        for (std::size_t x = 0; x < w; ++x)
            moved[static_cast<std::size_t>(y) * w + x] = from >= scroll.top && from <= scroll.bottom
                                                             ? shown_[static_cast<std::size_t>(from) * w + x]
                                                             : unknownCell();
    }
    shown_.swap(moved);
}

// Sends the changed rows and leaves the terminal cursor where the emulated
// one is. The cursor's row goes last, so the terminal cursor is left where
// the next typed character goes; when it then stands there, the other rows
// are drawn between a save and a restore of position and pen, so neither
// needs sending again.
CursorPlace CellRenderer::sendFrame(const ScreenState& screen, StringSink& out) {
    const ScreenState::Cursor& cursor = screen.cursor;
    const int cursorRow =
        !screen.graphics && cursor.visible && cursor.column < at_.width ? frameRow(cursor.row) : -1;
    const CursorPlace place{cursorRow >= 0, at_.left + cursor.column, at_.top + cursorRow};
    bool saved = false;
    Pen savedPen;
    if (place.shown && rowChanged(cursorRow)) {
        sendRow(out, cursorRow);
        if (cursorX_ == place.column && cursorY_ == place.row) {
            int others = 0;
            for (int y = 0; y < at_.rows; ++y) others += y != cursorRow && rowChanged(y);
            saved = others > 0 && others <= at_.rows / 2;  // not worth it for a whole new screen
            if (saved) {
                putText(out, "\x1b" "7");
                savedPen = pen_;
            }
        }
    }
    for (int y = 0; y < at_.rows; ++y)
        if (y != cursorRow) sendRow(out, y);
    if (saved) {
        putText(out, "\x1b" "8");
        pen_ = savedPen;
        cursorX_ = place.column;
        cursorY_ = place.row;
    }
    if (place.shown) moveTo(out, place.column, place.row);
    return place;
}

void CellRenderer::moveTo(StringSink& out, int x, int y) {
    if (cursorY_ == y && cursorX_ == x) return;
    if (cursorY_ == y && cursorX_ >= 0 && x > cursorX_) {
        putText(out, "\x1b[");
        if (x - cursorX_ > 1) putNumber(out, static_cast<unsigned>(x - cursorX_));
        out.put("C", 1);
    } else {
        putCursorPosition(out, x, y);
    }
    cursorX_ = x;
    cursorY_ = y;
}

void CellRenderer::sendRow(StringSink& out, int y) {
    for (int x = 0; x < at_.width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * at_.width + x);
        if (shown_[i] == next_[i]) continue;
        shown_[i] = next_[i];
        moveTo(out, at_.left + x, at_.top + y);
        putCell(out, pen_, next_[i]);
        cursorX_ = at_.left + x + 1 < termColumns_ ? cursorX_ + 1 : -1;  // no wrap: stays at the edge
    }
}

bool CellRenderer::rowChanged(int y) const {
    const int w = at_.width;
    return !std::equal(next_.begin() + y * w, next_.begin() + (y + 1) * w, shown_.begin() + y * w);
}

// The emulated row under a terminal row of the frame (relative to its top);
// rows beyond the frame continue from its first or last row.
int CellRenderer::emulatedRow(int row) const {
    const int n = static_cast<int>(rowMap_.size());
    if (n == 0) return row;
    if (row < 0) return rowMap_.front() + row;
    if (row >= n) return rowMap_.back() + row - n + 1;
    return rowMap_[static_cast<std::size_t>(row)];
}

int CellRenderer::frameRow(int emulated) const {
    for (std::size_t i = 0; i < rowMap_.size(); ++i)
        if (rowMap_[i] == emulated) return static_cast<int>(i);
    return -1;
}

PointerPlace CellRenderer::pointerAt(int column, int row) const {
    return {column - at_.left, emulatedRow(row - at_.top), unitsX_, unitsY_};
}

}  // namespace

std::unique_ptr<TerminalRenderer> makeCellRenderer() { return std::make_unique<CellRenderer>(); }

}  // namespace platform::terminal
