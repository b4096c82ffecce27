#pragma once
#include <SDL.h>
#include <cstdint>
#include <string_view>

// The PC keyboard behind the window host: SDL key events become the make and
// break codes of the keyboard controller and the 16-bit codes of the enhanced
// BIOS keyboard service (scan code high, character low, 0xE0 as character for
// the grey cursor block). Keys are named as on a US layout; on other layouts a
// key whose symbol is a US character counts as that US key, every other key
// by its position.
namespace platform::window {

struct KeyPress {
    std::uint8_t makeCode = 0;   // keyboard-controller make code; 0 for a key the PC lacks
    std::uint16_t biosCode = 0;  // for the BIOS buffer; 0 when the key stores nothing now
    bool awaitsText = false;     // a printable key: its character arrives as text input
    int padDigit = -1;           // 0-9 for a numeric-pad digit held with Alt (code entry)
};

// One key press with the SDL modifier state (SDL_Keymod bits) in effect.
KeyPress translateKey(const SDL_Keysym& key, std::uint16_t modifiers);

// The BIOS shift-flags byte (0040:0017) for an SDL modifier state.
std::uint8_t shiftFlagsOf(std::uint16_t modifiers);

// Make code of the US key that types an ASCII character; 0 for none.
std::uint8_t makeCodeOfCharacter(std::uint8_t ch);

// Feeds the emulated keyboard from SDL key and text events: pairs a printable
// key with its text input so that it is delivered once, and collects Alt +
// numeric-pad digits into one character code, stored when Alt is released.
class KeyboardFeed {
public:
    void keyDown(const SDL_Keysym& key, std::uint16_t modifiers);
    void keyUp(const SDL_Keysym& key, std::uint16_t modifiers);
    // UTF-8 text from SDL_TEXTINPUT: each character that code page 437 can
    // show is stored with the scan code of the key that typed it.
    void text(std::string_view utf8);
    void reset();

private:
    std::uint8_t textMakeCode_ = 0;  // scan code for the text of the last printable key
    bool swallowText_ = false;       // the last key was delivered whole; drop its text
    int altEntry_ = -1;              // Alt + numeric-pad code being entered; -1 none
};

}  // namespace platform::window
