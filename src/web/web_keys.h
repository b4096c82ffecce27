#pragma once
#include <cstdint>
#include <deque>
#include <string_view>

// The PC keyboard behind the browser page: the DOM's key events become the
// make and break codes of the keyboard controller and the BIOS codes, through
// the keyboard table every display shares. A key is found by its position
// (KeyboardEvent.code); a character key typed with Ctrl or Alt counts as the
// US key of its character on any layout, so Ctrl+Z is the key labelled Z.
// Keys the browser keeps for itself have stand-ins: Ctrl+Alt with a key gives
// Ctrl with that key (Ctrl+Alt+W for Ctrl+W, Ctrl+Alt+T for Ctrl+T).
namespace web {

struct DomModifiers {
    bool shift = false, ctrl = false, alt = false, altGraph = false;
    bool numLock = false, capsLock = false, scrollLock = false;
};

// The BIOS shift-flags byte (0040:0017) for the modifiers of an event.
std::uint8_t shiftFlagsOf(DomModifiers modifiers);

class DomKeyboard {
public:
    // code: KeyboardEvent.code; key: KeyboardEvent.key (the character typed,
    // or a name such as "Enter" or "Dead"). False for a key the PC lacks.
    bool keyDown(std::string_view code, std::string_view key, DomModifiers modifiers);
    void keyUp(std::string_view code, DomModifiers modifiers);
    // Keys released elsewhere never reach the page (focus lost).
    void reset();

private:
    int altEntry_ = -1;  // Alt + numeric-pad code being entered; -1 none
};

// Pasted text, typed into the keyboard buffer as it takes keys: line breaks
// (CR LF, CR or LF) as Enter, other characters by the US key that types them
// or as code page 437 characters without a scan code; characters code page
// 437 lacks are dropped.
class PasteFeed {
public:
    void add(std::string_view utf8);
    // Pushes waiting keys while the buffer takes them (none while the raw
    // keyboard hook is installed).
    void feed();
    void cancel() { waiting_.clear(); }
    bool empty() const { return waiting_.empty(); }

private:
    std::deque<std::uint16_t> waiting_;
    bool afterCarriageReturn_ = false;
};

}  // namespace web
