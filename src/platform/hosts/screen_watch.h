#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/cell.h"
#include "platform/raster.h"
#include "platform/video.h"

// What a pixel display (the window, the browser page) shows of the emulated
// screen and when: the raster of the last frame, the VGA's blink phases at
// its 70 Hz refresh (the cursor changes every 8 frames, blinking characters
// every 16), and drawing at most once per frame, only when the screen or a
// phase that shows changed. Times are milliseconds of a monotonic clock the
// display chooses.
namespace platform {

class ScreenWatch {
public:
    // True when a new frame is to be shown now: image() then holds it. A
    // change within a frame of the last drawing is held back (pending()) until
    // the frame is due, so a program that changes the screen between every two
    // input checks is not held up by drawing.
    bool frameDue(std::uint64_t nowMs);
    // Draws the screen as it stands now, whatever changed (a display about to
    // be left alone shows the screen as the program left it).
    void drawNow(std::uint64_t nowMs);
    // The display must be drawn again whatever the screen holds (exposed, resized).
    void invalidate() { dirty_ = true; }
    bool pending() const { return dirty_; }
    // How long a wait for input of at most timeoutMs may last so that a held
    // frame and the next blink flip that shows are drawn on time (at least 1).
    int waitLimit(std::uint64_t nowMs, int timeoutMs) const;

    const raster::Image& image() const { return image_; }
    // Blink phases of the last frame: blinking characters shown, cursor shown.
    bool characterPhase() const { return characterPhase_; }
    bool cursorPhase() const { return cursorPhase_; }

private:
    // What the picture depends on, to draw only when it changed.
    struct Screen {
        std::array<Cell, video::kColumns * video::kMaxRows> text{};
        std::vector<std::uint8_t> frame13h;
        std::uint32_t vgaChanges = 0;
        std::uint8_t mode = 0;
        int rows = 0, cursorColumn = 0, cursorRow = 0;
        std::uint8_t cursorStart = 0, cursorEnd = 0;
        bool blink = false;
        std::uint32_t viewChanges = 0;
        bool operator==(const Screen&) const = default;
    };
    static void capture(Screen& screen);
    static bool phasesShow();
    bool updatePhases(std::uint64_t nowMs);

    raster::Image image_;
    Screen shown_, candidate_;
    std::uint64_t drawnAt_ = 0;  // time of the last drawing; 0 none yet
    bool dirty_ = true;
    bool characterPhase_ = true, cursorPhase_ = true;
};

}  // namespace platform
