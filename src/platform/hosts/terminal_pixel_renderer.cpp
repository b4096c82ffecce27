#include "platform/hosts/terminal_pixel_renderer.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "pixels/kitty_encoder.h"
#include "pixels/sixel_encoder.h"
#include "platform/hosts/terminal_cell_renderer.h"
#include "platform/hosts/terminal_sgr.h"
#include "platform/mouse.h"
#include "platform/raster.h"
#include "platform/standard_data.h"
#include "platform/video.h"

namespace platform::terminal {
namespace {

using pixels::GraphicsProtocol;

constexpr int kScreenHeight = 400;  // VGA scan lines in every mode, 13h doubled
constexpr int kGraphicsWidth = 640;
// Unchanged cells between two changed ones in a row that are sent along
// rather than starting another picture.
constexpr int kBridgedCells = 4;
constexpr std::uint32_t kUnknown = 0xFF000000;  // no colour: the pixel is sent

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Where the picture stands on the terminal.
struct Geometry {
    int scale = 0;                       // terminal pixels per VGA dot; 0: does not fit
    int cellWidth = 9, cellHeight = 16;  // a terminal cell in pixels
    int sourceWidth = 0;                 // VGA dots across
    int columns = 0, rows = 0;           // terminal cells the frame covers
    int left = 0, top = 0;               // its first cell
    bool graphics = false;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

// The largest whole scale the terminal's pixels hold, of a picture no
// larger than the terminal draws (the whole frame goes as one picture when
// everything changed).
Geometry geometryFor(bool graphics, int dotsPerCell, const TerminalSize& size, const pixels::GraphicsSupport& support) {
    Geometry g;
    g.graphics = graphics;
    g.sourceWidth = graphics ? kGraphicsWidth : video::kColumns * dotsPerCell;
    const int columns = size.known ? size.columns : 80, rows = size.known ? size.rows : 25;
    if (size.known) {
        g.cellWidth = size.cellWidth;
        g.cellHeight = size.cellHeight;
    }
    if (support.protocol == GraphicsProtocol::None || g.cellWidth <= 0 || g.cellHeight <= 0 || columns <= 0 ||
        rows <= 0)
        return g;
    const bool limited = support.protocol == GraphicsProtocol::Sixel;
    for (g.scale = std::min(columns * g.cellWidth / g.sourceWidth, rows * g.cellHeight / kScreenHeight); g.scale > 0;
         --g.scale) {
        g.columns = (g.sourceWidth * g.scale + g.cellWidth - 1) / g.cellWidth;
        g.rows = (kScreenHeight * g.scale + g.cellHeight - 1) / g.cellHeight;
        if (!limited || ((support.maxWidth <= 0 || g.columns * g.cellWidth <= support.maxWidth) &&
                         (support.maxHeight <= 0 || g.rows * g.cellHeight <= support.maxHeight)))
            break;
    }
    if (g.scale <= 0) return g;
    g.left = (columns - g.columns) / 2;
    g.top = (rows - g.rows) / 2;
    return g;
}

// Whether the screen shows something a terminal's own glyphs cannot: pixels,
// or a font other than the standard one of its height.
bool needsPixels(const ScreenState& screen) {
    if (screen.graphics) return true;
    // A picture in place of the screen or under its cells (platform/video.h).
    if (!video::shownPicture().pixels.empty() || video::underLayer().pixels != nullptr) return true;
    if (screen.font == nullptr) return false;
    const std::uint8_t* standard = screen.fontHeight == 16 ? vgaFont8x16 : screen.fontHeight == 8 ? vgaFont8x8 : nullptr;
    if (standard == nullptr) return true;
    const auto height = static_cast<std::size_t>(screen.fontHeight);
    for (std::size_t glyph = 0; glyph < 256; ++glyph)
        if (std::memcmp(screen.font + glyph * 32, standard + glyph * height, height) != 0) return true;
    return false;
}

// A rectangle of terminal cells of the frame.
struct CellRect {
    int column = 0, row = 0, columns = 0, rows = 0;
};

class PixelRenderer final : public TerminalRenderer {
public:
    PixelRenderer(const pixels::GraphicsSupport& support, PixelUse use, int answerWaitMs)
        : probe_(support), use_(use), answerWaitMs_(answerWaitMs) {}

    bool fits(bool graphics, const TerminalSize& size) const override {
        return geometryFor(graphics, 9, size, probe_.support()).scale > 0 || cells_->fits(graphics, size);
    }
    void redrawAll() override {
        repaint_ = true;
        cells_->redrawAll();
    }
    CursorPlace draw(const ScreenState& screen, const TerminalSize& size, std::string& out) override;
    PointerPlace pointerAt(int column, int row) const override;

    Questions questions() override {
        asked_ = !probe_.questions().empty();
        return {std::string(probe_.questions()), answerWaitMs_};
    }
    void answer(std::string_view answer, std::string& questions) override { probe_.take(answer, questions); }
    bool awaitingAnswers() const override { return asked_ && !probe_.support().answered; }
    std::string note() const override;

private:
    void place(const Geometry& geometry, std::string& out);
    void buildSource(const ScreenState& screen);
    void scaleIntoFrame();
    bool cellChanged(int column, int row) const;
    std::vector<CellRect> changedRects() const;
    void send(const CellRect& rect, std::string& out);
    void coverWithImage(const CellRect& rect, std::uint32_t id, std::string& out);

    pixels::GraphicsProbe probe_;
    PixelUse use_;
    int answerWaitMs_;
    bool asked_ = false;
    std::unique_ptr<TerminalRenderer> cells_ = makeCellRenderer();
    bool pixelsShown_ = false;  // the last frame went out as pixels
    bool repaint_ = true;
    Geometry at_;
    int dotsPerCell_ = 9, fontHeight_ = 16;
    int unitsX_ = 8, unitsY_ = 8;
    std::vector<std::uint32_t> source_;  // the VGA picture, sourceWidth x 400
    std::vector<std::uint32_t> next_;    // the frame's cells in terminal pixels
    std::vector<std::uint32_t> shown_;   // what the terminal shows of them
    // kitty: the image on top in each cell of the frame, and how many cells
    // each image is on top in (an image on top nowhere is deleted).
    std::vector<std::uint32_t> topImage_;
    std::unordered_map<std::uint32_t, int> imageCells_;
    std::uint32_t nextImage_ = 1;
};

CursorPlace PixelRenderer::draw(const ScreenState& screen, const TerminalSize& size, std::string& out) {
    const Geometry geometry = geometryFor(screen.graphics, screen.cellWidth, size, probe_.support());
    const bool usePixels = geometry.scale > 0 && (use_ == PixelUse::Always || needsPixels(screen) ||
                                                 !cells_->fits(screen.graphics, size));
    if (usePixels != pixelsShown_) {
        if (usePixels) repaint_ = true;
        else cells_->redrawAll();
        pixelsShown_ = usePixels;
    }
    if (!usePixels) return cells_->draw(screen, size, out);

    dotsPerCell_ = screen.cellWidth;
    fontHeight_ = std::max(screen.fontHeight, 1);
    unitsX_ = mouse::unitsPerColumn();
    unitsY_ = mouse::unitsPerRow();
    place(geometry, out);
    buildSource(screen);
    scaleIntoFrame();
    for (const CellRect& rect : changedRects()) send(rect, out);
    shown_ = next_;
    return {};
}

// A frame in a new place (or after redrawAll) starts from a cleared terminal.
void PixelRenderer::place(const Geometry& geometry, std::string& out) {
    if (!repaint_ && geometry == at_) return;
    out += kMarginPen;
    out += "\x1b[2J";
    if (probe_.support().protocol == GraphicsProtocol::Kitty) {
        pixels::deleteAllKittyImages(out);
        imageCells_.clear();
    } else {
        // Sixel pictures at the text cursor, which is left beside them: a
        // picture on the last row does not scroll the terminal.
        out += "\x1b[?80l\x1b[?8452h";
    }
    at_ = geometry;
    const auto size = static_cast<std::size_t>(at_.columns * at_.cellWidth) *
                      static_cast<std::size_t>(at_.rows * at_.cellHeight);
    shown_.assign(size, kUnknown);
    next_.assign(size, 0);
    topImage_.assign(static_cast<std::size_t>(at_.columns * at_.rows), 0);
    repaint_ = false;
}

// The VGA's picture as the window display draws it.
void PixelRenderer::buildSource(const ScreenState& screen) {
    const int width = at_.sourceWidth;
    source_.assign(static_cast<std::size_t>(width) * kScreenHeight, 0);
    if (screen.graphics) {
        for (int y = 0; y < 200; ++y) {
            std::uint32_t* top = &source_[static_cast<std::size_t>(2 * y) * static_cast<std::size_t>(width)];
            for (int x = 0; x < 320; ++x)
                top[2 * x] = top[2 * x + 1] = screen.dac[screen.pixels[y * 320 + x]];
            std::copy(top, top + width, top + width);
        }
        return;
    }
    if (const video::ShownPicture& picture = video::shownPicture();
        !picture.pixels.empty() && picture.width == width && picture.height == kScreenHeight) {
        source_ = picture.pixels;
        return;
    }
    raster::TextLook look;
    look.font = screen.font;
    look.cellHeight = fontHeight_;
    look.cellWidth = dotsPerCell_;
    look.blink = screen.blinkMode;
    look.lineGraphics = screen.lineGraphics;
    const int rows = std::min(screen.textRows, kScreenHeight / fontHeight_);
    const auto pitch = static_cast<std::size_t>(width);
    raster::drawCells(source_.data(), pitch, screen.cells, video::kColumns, rows, video::kColumns, look,
                      screen.colours.data(), true);
    if (screen.lastRowOverlay && rows > 0)
        raster::drawCells(source_.data() + static_cast<std::size_t>((rows - 1) * fontHeight_) * pitch, pitch,
                          screen.lastRowOverlay, video::kColumns, 1, video::kColumns, look, screen.colours.data(), true);
    raster::drawUnderLayer(source_.data(), width, kScreenHeight, screen.colours[0], dotsPerCell_, fontHeight_);
    const ScreenState::Cursor& cursor = screen.cursor;
    int first = 0, last = -1;
    if (!cursor.visible || cursor.column < 0 || cursor.column >= video::kColumns || cursor.row < 0 ||
        cursor.row >= rows || !raster::cursorLines(fontHeight_, cursor.start, cursor.end, first, last))
        return;
    const std::uint32_t fg = screen.colours[screen.cells[cursor.row * video::kColumns + cursor.column].attr & 15];
    for (int line = first; line <= last; ++line)
        std::fill_n(&source_[static_cast<std::size_t>(cursor.row * fontHeight_ + line) * pitch +
                             static_cast<std::size_t>(cursor.column * dotsPerCell_)],
                    dotsPerCell_, fg);
}

// The picture at its scale at the frame's top left; the rest of the frame's
// cells black.
void PixelRenderer::scaleIntoFrame() {
    const int scale = at_.scale;
    const auto pitch = static_cast<std::size_t>(at_.columns * at_.cellWidth);
    std::fill(next_.begin(), next_.end(), 0);
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::uint32_t* from = &source_[static_cast<std::size_t>(y) * static_cast<std::size_t>(at_.sourceWidth)];
        std::uint32_t* to = &next_[static_cast<std::size_t>(y * scale) * pitch];
        if (scale == 1) {
            std::copy_n(from, at_.sourceWidth, to);
            continue;
        }
        for (int x = 0; x < at_.sourceWidth; ++x) std::fill_n(to + x * scale, scale, from[x]);
        for (int copy = 1; copy < scale; ++copy) std::copy_n(to, pitch, to + static_cast<std::size_t>(copy) * pitch);
    }
}

bool PixelRenderer::cellChanged(int column, int row) const {
    const auto pitch = static_cast<std::size_t>(at_.columns * at_.cellWidth);
    const auto width = static_cast<std::size_t>(at_.cellWidth);
    std::size_t at = static_cast<std::size_t>(row * at_.cellHeight) * pitch + static_cast<std::size_t>(column) * width;
    for (int line = 0; line < at_.cellHeight; ++line, at += pitch)
        if (!std::equal(next_.begin() + static_cast<std::ptrdiff_t>(at),
                        next_.begin() + static_cast<std::ptrdiff_t>(at + width),
                        shown_.begin() + static_cast<std::ptrdiff_t>(at)))
            return true;
    return false;
}

// The changed cells as rectangles: the runs of each row (bridging a few
// unchanged cells), a run continued by the same run in the rows below.
std::vector<CellRect> PixelRenderer::changedRects() const {
    std::vector<CellRect> rects;
    std::vector<std::size_t> open;  // rectangles ending on the row above
    for (int row = 0; row < at_.rows; ++row) {
        std::vector<std::size_t> nowOpen;
        int column = 0;
        while (column < at_.columns) {
            if (!cellChanged(column, row)) {
                ++column;
                continue;
            }
            int end = column + 1, last = column;
            while (end < at_.columns && end - last <= kBridgedCells) {
                if (cellChanged(end, row)) last = end;
                ++end;
            }
            const CellRect run{column, row, last - column + 1, 1};
            auto above = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
                return rects[i].column == run.column && rects[i].columns == run.columns;
            });
            if (above != open.end()) {
                ++rects[*above].rows;
                nowOpen.push_back(*above);
            } else {
                nowOpen.push_back(rects.size());
                rects.push_back(run);
            }
            column = last + 1;
        }
        open.swap(nowOpen);
    }
    return rects;
}

void PixelRenderer::send(const CellRect& rect, std::string& out) {
    std::string position;
    StringSink sink{position};
    putCursorPosition(sink, at_.left + rect.column, at_.top + rect.row);
    const auto pitch = static_cast<std::size_t>(at_.columns * at_.cellWidth);
    const pixels::PixelRect pixels{
        &next_[static_cast<std::size_t>(rect.row * at_.cellHeight) * pitch +
               static_cast<std::size_t>(rect.column * at_.cellWidth)],
        rect.columns * at_.cellWidth, rect.rows * at_.cellHeight, pitch};
    if (probe_.support().protocol == GraphicsProtocol::Kitty) {
        out += position;
        const std::uint32_t id = nextImage_;
        nextImage_ = nextImage_ >= 0x7FFFFFFF ? 1 : nextImage_ + 1;
        pixels::encodeKitty(pixels, id, out);
        coverWithImage(rect, id, out);
    } else {
        pixels::encodeSixel(pixels, probe_.support().colourRegisters, position, out);
    }
}

// A kitty image now on top in the rectangle's cells: the images it covers
// wholly are deleted, so the terminal holds about one screen of pixels.
void PixelRenderer::coverWithImage(const CellRect& rect, std::uint32_t id, std::string& out) {
    imageCells_[id] = rect.columns * rect.rows;
    for (int row = rect.row; row < rect.row + rect.rows; ++row)
        for (int column = rect.column; column < rect.column + rect.columns; ++column) {
            std::uint32_t& top = topImage_[static_cast<std::size_t>(row * at_.columns + column)];
            if (top != 0) {
                auto below = imageCells_.find(top);
                if (below != imageCells_.end() && --below->second == 0) {
                    pixels::deleteKittyImage(top, out);
                    imageCells_.erase(below);
                }
            }
            top = id;
        }
}

// Pixels always wanted and none to be had: the user is told why.
std::string PixelRenderer::note() const {
    if (use_ != PixelUse::Always) return {};
    if (awaitingAnswers()) return "The terminal has not said which graphics it draws: characters until it does";
    if (probe_.support().answered && probe_.support().protocol == GraphicsProtocol::None)
        return "The terminal draws neither Sixel nor kitty graphics: characters only";
    return {};
}

PointerPlace PixelRenderer::pointerAt(int column, int row) const {
    if (!pixelsShown_) return cells_->pointerAt(column, row);
    // The VGA dot under the middle of the terminal cell.
    const int x = floorDiv((column - at_.left) * at_.cellWidth + at_.cellWidth / 2, at_.scale);
    const int y = floorDiv((row - at_.top) * at_.cellHeight + at_.cellHeight / 2, at_.scale);
    if (at_.graphics) return {floorDiv(x, 2), floorDiv(y, 2), 2, 1};  // 320x200 pixels, 640x200 driver units
    return {floorDiv(x, dotsPerCell_), floorDiv(y, fontHeight_), unitsX_, unitsY_};
}

}  // namespace

std::unique_ptr<TerminalRenderer> makePixelRenderer(const pixels::GraphicsSupport& support, PixelUse use,
                                                    int answerWaitMs) {
    return std::make_unique<PixelRenderer>(support, use, answerWaitMs);
}

}  // namespace platform::terminal
