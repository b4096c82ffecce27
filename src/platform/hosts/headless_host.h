#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include "platform/host.h"

// The headless display: no screen, input from a script. Events are delivered
// one per poll() that waits (timeoutMs > 0) and only while the keyboard buffer
// is empty, so a scripted session runs the same way every time; a wait for a
// release (pollPastKeys) takes the next event whatever the buffer holds (a
// key with the buffer full is lost, as on a PC), so it always comes to an
// end. When the script is used up the host reports closed().
//
// Script text, one event per line; blank lines and text after "#" are ignored
// (a "text" line takes the rest of its line as it is). Numbers are decimal or
// hexadecimal with "0x".
//   key CODE|NAME     a key pressed and released, as its BIOS code
//                     ("key 0x2D00") or by name, "shift-", "ctrl-" or
//                     "alt-" before it where the key gives a code so:
//                     a-z, 0-9 (with a shift only), esc enter tab
//                     backspace space minus equals lbracket rbracket
//                     semicolon quote backquote backslash comma period
//                     slash, f1-f12, prtsc (ctrl- only), the grey block
//                     up down left right home end pgup pgdn ins del, the
//                     numeric pad (NumLock off) pad0-pad9 paddot padslash
//                     padstar padminus padplus padenter; names ignore
//                     case. The raw hook sees the make and break code of
//                     the key that gives the code (none for codes no key
//                     gives, e.g. characters entered on the pad)
//   text STRING       each character of the rest of the line as a key of a US
//                     layout; "\\" is a backslash, "\xNN" any byte (scan 0)
//   scan BYTE [CODE]  a raw make code (or break code with bit 7) and the BIOS
//                     code it produces (default 0); seen by the raw hook
//   mouse COL ROW     pointer to that text cell (driver units = cell x units
//                     per cell of the current mode), clamped to the ranges;
//                     the editor keeps the pointer at its window cell + 100
//                     ("mouse 110 105": column 10, row 5 of the window)
//   mouseunits X Y    pointer to a position in driver units
//   mouseby DCOL DROW pointer moved by whole cells
//   button MASK       button state: bit 0 left, 1 right, 2 middle (0 releases)
//   shift FLAGS       the BIOS shift-flags byte (e.g. 0x08 Alt held)
//   half H            the pointer over the upper (0) or lower (1) half of its
//                     cell, or -1 not known (a display that reports cells)
//   side S            the same across: the left (0) or right (1) half
//   idle              a wait that brings nothing; in a drawing session it
//                     lasts until everything the server had ordered when
//                     it began has come in and been applied (at most 30 s)
//   raster FILE [PHASES]  writes the screen as the window draws it, dot for
//                     dot, to FILE (binary PPM); PHASES: 1 blinking
//                     characters shown, 2 the cursor shown, 3 both (default)
namespace platform {

struct ScriptEvent {
    enum class Kind { Key, Scan, MouseCell, MouseUnits, MouseBy, Buttons, Shift, Idle, Half, Side, Raster };
    ScriptEvent(Kind kind = Kind::Idle, int a = 0, int b = 0, std::string file = {})
        : kind(kind), a(a), b(b), file(std::move(file)) {}
    Kind kind;
    int a, b;
    std::string file;  // Raster
    friend bool operator==(const ScriptEvent&, const ScriptEvent&) = default;
};

// Throws std::invalid_argument naming the line for anything it cannot read.
std::vector<ScriptEvent> parseScript(std::istream& in);
// The BIOS code a US keyboard gives for a character (scan code 0 for bytes
// that have no key of their own).
std::uint16_t keyCodeForCharacter(std::uint8_t ch);

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(std::vector<ScriptEvent> script) : script_(std::move(script)) {}
    void present() override { ++presents_; }
    void poll(int timeoutMs) override;
    void pollPastKeys(int timeoutMs) override;
    bool closed() const override { return next_ >= script_.size(); }
    void wake() override;
    std::size_t presents() const { return presents_; }
    std::size_t remaining() const { return script_.size() - next_; }

private:
    void play();
    // At an idle: true while outside work is still on its way (the wait
    // then lasts until it wakes the host, at most timeoutMs).
    bool idleWaits(int timeoutMs);
    bool idleBegun_ = false;
    std::chrono::steady_clock::time_point idleSince_{};
    std::mutex wakeMutex_;
    std::condition_variable woken_;
    bool wokenFlag_ = false;
    std::vector<ScriptEvent> script_;
    std::size_t next_ = 0;
    std::size_t presents_ = 0;
};

std::unique_ptr<Host> makeHeadlessHost(std::vector<ScriptEvent> script);

}  // namespace platform
