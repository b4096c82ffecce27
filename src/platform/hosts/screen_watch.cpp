/*
 * Decides when a pixel display redraws the emulated screen. frameDue captures the mode, text
 * memory, 13h frame and cursor state, compares them with the snapshot last drawn, and renders only
 * on a change, a blink flip that shows, or a pending invalidation. Drawing is limited to once per
 * 15 ms frame: a change inside that span sets dirty_, and waitLimit shortens the display's input
 * wait so the held frame and the next cursor flip are drawn on time. drawNow renders whatever
 * changed.
 */
#include "platform/hosts/screen_watch.h"

#include <algorithm>
#include <cstring>

#include "platform/vga.h"

namespace platform {
namespace {

constexpr std::uint64_t kFramesPerSecond = 70;
constexpr std::uint64_t kCursorFrames = 8;
constexpr std::uint64_t kCharacterFrames = 16;
// Ceiling of 1000 / 70: (1000 + 69) / 70 = 15 ms.
constexpr std::uint64_t kFrameMs = (1000 + kFramesPerSecond - 1) / kFramesPerSecond;

// The VGA frame at a time in milliseconds.
std::uint64_t frameAt(std::uint64_t ms) { return ms * kFramesPerSecond / 1000; }

}  // namespace

void ScreenWatch::capture(Screen& screen) {
    std::memcpy(screen.text.data(), video::textMemory(), sizeof(screen.text));
    screen.mode = video::currentMode();
    // Other modes clear the frame so a stale 13h copy never makes two snapshots differ.
    if (screen.mode == 0x13) screen.frame13h.assign(vga::frame13h(), vga::frame13h() + 320 * 200);
    else screen.frame13h.clear();
    screen.vgaChanges = vga::changeCount();
    screen.rows = video::textRows();
    screen.cursorColumn = video::cursorColumn();
    screen.cursorRow = video::cursorRow();
    screen.cursorStart = video::cursorStart();
    screen.cursorEnd = video::cursorEnd();
    screen.blink = video::blinkEnabled();
    screen.viewChanges = video::viewChanges();
}

// Whether anything on screen looks different in the two blink phases.
bool ScreenWatch::phasesShow() {
    // Mode 13h shows neither a text cursor nor blinking characters.
    if (video::currentMode() == 0x13) return false;
    if (video::cursorVisible()) return true;
    if (!video::blinkEnabled()) return false;
    const Cell* text = video::textMemory();
    const int cells = video::kColumns * video::textRows();
    return std::any_of(text, text + cells, [](const Cell& cell) { return cell.attr & 0x80; });
}

// Advances the blink phases to the frame at nowMs; true when one flipped.
bool ScreenWatch::updatePhases(std::uint64_t nowMs) {
    const std::uint64_t frame = frameAt(nowMs);
    const bool character = frame / kCharacterFrames % 2 == 0;
    const bool cursor = frame / kCursorFrames % 2 == 0;
    const bool flipped = character != characterPhase_ || cursor != cursorPhase_;
    characterPhase_ = character;
    cursorPhase_ = cursor;
    return flipped;
}

bool ScreenWatch::frameDue(std::uint64_t nowMs) {
    // updatePhases runs first so the phases keep tracking time even when the flip is not visible.
    const bool flipped = updatePhases(nowMs) && phasesShow();
    capture(candidate_);
    if (!dirty_ && !flipped && candidate_ == shown_) return false;
    // drawnAt_ 0 means nothing was drawn yet, so the first frame is never held back.
    if (drawnAt_ != 0 && nowMs < drawnAt_ + kFrameMs) {
        dirty_ = true;  // drawn when the frame is due (the wait wakes for it)
        return false;
    }
    // shown_ now holds the drawn snapshot; candidate_ is overwritten by the next capture.
    std::swap(shown_, candidate_);
    raster::render(image_, characterPhase_, cursorPhase_);
    drawnAt_ = nowMs;
    dirty_ = false;
    return true;
}

void ScreenWatch::drawNow(std::uint64_t nowMs) {
    capture(shown_);
    raster::render(image_, characterPhase_, cursorPhase_);
    drawnAt_ = nowMs;
    dirty_ = false;
}

int ScreenWatch::waitLimit(std::uint64_t nowMs, int timeoutMs) const {
    std::uint64_t wait = static_cast<std::uint64_t>(std::max(timeoutMs, 1));
    if (dirty_) wait = std::min(wait, drawnAt_ + kFrameMs > nowMs ? drawnAt_ + kFrameMs - nowMs : 0);
    if (phasesShow()) {
        // The first frame of the next 8-frame cursor period, and the first millisecond in it: at
        // 100 ms, frame 7 gives next 8 and due (8000 + 69) / 70 = 115.
        const std::uint64_t next = (frameAt(nowMs) / kCursorFrames + 1) * kCursorFrames;
        const std::uint64_t due = (next * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
        wait = std::min(wait, due > nowMs ? due - nowMs : 0);
    }
    return static_cast<int>(std::max<std::uint64_t>(wait, 1));
}

}  // namespace platform
