#include "editing/graphics_preview.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/mouse_input.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "editing/movement.h"
#include "platform/host.h"
#include "platform/input_wait.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "platform/video.h"

namespace {

constexpr int kWindowLines = 100;        // canvas lines on screen, two pixel rows each
constexpr int kScreenWidth = 320;
constexpr int kLastColour = 255;
constexpr int kTextColours = 16;
constexpr int kHalfPixels = 64;          // pixels in each half of an 8x16 glyph
constexpr std::uint16_t kDacWriteIndex = 0x3C8, kDacData = 0x3C9;
constexpr std::uint8_t kScanEscape = 0x01, kScanUp = 0x48, kScanPageUp = 0x49, kScanDown = 0x50,
                       kScanPageDown = 0x51;
constexpr int kMouseRest = 100;          // the mouse's line between two checks
constexpr int kWaitSliceMs = 50;
// The pause after a line scrolled by a held key: a real wait, the same on any
// machine. Up and Down step slower than PgUp and PgDn. A press (a tap) scrolls
// one line; a key is held once the keyboard repeats it, and then scrolls one
// line per pass until it is let go.
constexpr int kLinePauseMs = 8, kPagePauseMs = 3;

using Rgb = std::array<std::uint8_t, 3>;

struct PreviewState {
    std::array<Rgb, kLastColour + 1> colourTable{};
    int usedColours = kTextColours - 1;
    std::array<std::array<std::uint8_t, 2>, 256> coverage{};  // set pixels: upper, lower half
    std::int32_t previewTop = 0;
    int previewLast = 0;
    int renderLine = 1;
    std::uint32_t pressesSeen = 0;   // rawPresses already scrolled by
    bool rightClicked = false;       // a right press, however short, ends the preview
};

int lowestTop() { return std::max(canvasLines - kWindowLines, 0); }

void loadColour(int index, const Rgb& rgb) {
    platform::vga::out(kDacWriteIndex, static_cast<std::uint8_t>(index));
    for (std::uint8_t level : rgb) platform::vga::out(kDacData, level);
}

void countCoverage(PreviewState& p) {
    for (int c = 0; c < 256; ++c) {
        p.coverage[c] = {0, 0};
        for (int row = 0; row < 16; ++row)
            p.coverage[c][row / 8] = static_cast<std::uint8_t>(p.coverage[c][row / 8] +
                                                                std::popcount(activeFont[16 * c + row]));
    }
}

// Each term rounded to the nearest level on its own, halves up.
std::uint8_t mixLevel(int background, int foreground, int n) {
    return static_cast<std::uint8_t>((background * (kHalfPixels - n) + kHalfPixels / 2) / kHalfPixels +
                                     (foreground * n + kHalfPixels / 2) / kHalfPixels);
}

int distance(const Rgb& a, const Rgb& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The table entry showing the colour: an exact match, a new entry loaded into
// the DAC at once, or once the table is full the nearest entry.
std::uint8_t findColour(PreviewState& p, const Rgb& rgb) {
    int best = 0, bestDistance = distance(p.colourTable[0], rgb);
    for (int i = 1; i <= p.usedColours && bestDistance != 0; ++i) {
        const int d = distance(p.colourTable[i], rgb);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (bestDistance == 0 || p.usedColours >= kLastColour) return static_cast<std::uint8_t>(best);
    ++p.usedColours;
    p.colourTable[p.usedColours] = rgb;
    loadColour(p.usedColours, rgb);
    return static_cast<std::uint8_t>(p.usedColours);
}

std::uint8_t pixelColour(PreviewState& p, Cell cell, int half) {
    const int fg = cell.attr & 0x0F;
    int bg = cell.attr >> 4;
    if (!editorState.iceColors && (cell.attr & 0x80)) bg -= 8;  // the blink bit shows nothing
    const Rgb& f = p.colourTable[fg];
    const Rgb& b = p.colourTable[bg];
    const int n = p.coverage[cell.ch][half];
    return findColour(p, {mixLevel(b[0], f[0], n), mixLevel(b[1], f[1], n), mixLevel(b[2], f[2], n)});
}

// Cache line r: canvasWidth upper pixels, then canvasWidth lower pixels.
std::uint8_t* cacheLine(int line) { return reinterpret_cast<std::uint8_t*>(scratchCanvas[line]); }

void renderLine(PreviewState& p, int line) {
    const int w = canvasWidth;
    std::uint8_t* upper = cacheLine(line);
    std::uint8_t* lower = upper + w;
    const Cell* cells = canvas[line];
    for (int x = 0; x < w; ++x) {
        if (x >= 1 && x <= w - 2 && cells[x] == cells[x - 1]) {
            upper[x] = upper[x - 1];
            lower[x] = lower[x - 1];
        } else {
            upper[x] = pixelColour(p, cells[x], 0);
            lower[x] = pixelColour(p, cells[x], 1);
        }
    }
}

// Window line i (1-100) on its two screen rows; lines past previewLast in colour 0.
void showLine(const PreviewState& p, int i) {
    const int w = canvasWidth;
    const int line = p.previewTop + i;
    std::uint8_t* top = platform::vga::frame13h() + (2 * i - 2) * kScreenWidth + (kScreenWidth / 2 - w / 2);
    if (line <= p.previewLast) {
        std::memcpy(top, cacheLine(line), static_cast<std::size_t>(w));
        std::memcpy(top + kScreenWidth, cacheLine(line) + w, static_cast<std::size_t>(w));
    } else {
        std::memset(top, 0, static_cast<std::size_t>(w));
        std::memset(top + kScreenWidth, 0, static_cast<std::size_t>(w));
    }
}

void showWindow(const PreviewState& p) {
    for (int i = 1; i <= kWindowLines; ++i) showLine(p, i);
}

bool scrollKey(std::uint8_t scan) {
    return scan == kScanUp || scan == kScanPageUp || scan == kScanDown || scan == kScanPageDown;
}

// The key to act on: the last press not yet acted on (however short it
// was), else the key held down and repeating; 0 for none.
std::uint8_t dueKey(const PreviewState& p) {
    if (rawPresses != p.pressesSeen) return rawLastPress;
    return rawKeyRepeating ? rawScanCode : 0;
}

// The right button is down or was pressed since the last look.
bool rightClicked(PreviewState& p) {
    if (mouseRightPresses() > 0) p.rightClicked = true;
    return p.rightClicked || rightButton();
}

// A key or the mouse that the loop acts on.
bool inputWaiting(PreviewState& p) {
    const std::uint8_t key = dueKey(p);
    if (key == kScanEscape || rawScanCode == kScanEscape || scrollKey(key)) return true;
    return mousePresent && (mouseY() != kMouseRest || rightClicked(p));
}

// Shows the scrolled window, then waits without holding the processor.
void scrollPause(const PreviewState& p, int ms) {
    showWindow(p);
    platform::pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The raw keyboard handler is taken out however the preview ends.
struct RawKeyboard {
    RawKeyboard() {
        platform::keyboard::flush();
        installRawKeyboard();
    }
    ~RawKeyboard() { removeRawKeyboard(); }
    RawKeyboard(const RawKeyboard&) = delete;
    RawKeyboard& operator=(const RawKeyboard&) = delete;
};

// The preview's loop: lines are rendered between looks at the raw keys and
// the mouse (the raw hook takes every key: none reach handleKey).
struct Preview : Dialog {
    explicit Preview(PreviewState& state) : p(state) {}
    PreviewState& p;

    void draw() override { showWindow(p); }
    Turn handleKey(KeyEvent) override { return Turn::Stay; }
    Turn handleMouse() override;
    bool idle() override {
        if (p.renderLine > p.previewLast) return false;
        renderLine(p, p.renderLine);
        if (p.renderLine > p.previewTop && p.renderLine <= p.previewTop + kWindowLines)
            showLine(p, p.renderLine - p.previewTop);
        if (p.renderLine == p.previewLast) showWindow(p);
        ++p.renderLine;
        return true;
    }
};

Dialog::Turn Preview::handleMouse() {
    if (!inputWaiting(p)) return Turn::Stay;
    bool quit = false;
    const std::uint8_t key = dueKey(p);
    const bool held = rawPresses == p.pressesSeen;
    p.pressesSeen = rawPresses;
    if (key == kScanEscape || rawScanCode == kScanEscape) quit = true;
    if (scrollKey(key)) {
        const bool up = key == kScanUp || key == kScanPageUp;
        p.previewTop = std::clamp(p.previewTop + (up ? -1 : 1), 0, lowestTop());
        if (held) scrollPause(p, key == kScanUp || key == kScanDown ? kLinePauseMs : kPagePauseMs);
    }
    if (mousePresent && mouseY() != kMouseRest) {
        p.previewTop = std::clamp(p.previewTop + mouseY() - kMouseRest, 0, lowestTop());
        mouseMoveTo(1, kMouseRest);
    }
    if (mousePresent && rightClicked(p)) quit = true;
    return quit ? Turn::Close : Turn::Redraw;
}

}  // namespace

void runGraphicsPreview() {
    PreviewState p;
    p.previewLast = lastNonSpaceLine();
    platform::video::setMode(0x13);
    for (int i = 0; i < kTextColours; ++i)
        std::copy_n(activePalette + 3 * colourDacIndex[i], 3, p.colourTable[i].begin());
    countCoverage(p);
    mouseSetRange(1, 1, 1, 200);
    mouseMoveTo(1, kMouseRest);
    mouseRightPresses();   // a right click before the preview is not for it
    for (int line = 1; line <= canvasLines; ++line)
        std::memset(cacheLine(line), 0, 2 * static_cast<std::size_t>(canvasWidth));
    for (int i = 0; i <= p.usedColours; ++i) loadColour(i, p.colourTable[i]);
    while (platform::keyboard::shiftFlags() & platform::keyboard::kAlt) platform::waitForRelease(kWaitSliceMs);

    {
        RawKeyboard raw;
        p.pressesSeen = rawPresses;
        Preview preview(p);
        runModal(preview);
    }
    applyScreenMode(editorState.screenRows);
}
