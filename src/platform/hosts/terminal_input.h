#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <termkey.h>

// Terminal input decoding for the terminal host: bytes from the terminal
// become BIOS keys (enhanced keyboard service codes, US PC layout) and mouse
// reports. Everything here works without a terminal, so tests feed bytes.
namespace platform::terminal {

struct BiosKey {
    std::uint8_t scanCode = 0;     // make code for the raw keyboard hook
    std::uint16_t code = 0;        // what INT 16h AH=10h returns
    std::uint8_t shiftFlags = 0;   // keyboard flags while the key is down
    friend bool operator==(const BiosKey&, const BiosKey&) = default;
};

// The BIOS key for one decoded terminal key; nothing for keys a PC keyboard
// has no code for (e.g. Ctrl+digit) or the terminal reported as unknown.
std::optional<BiosKey> biosKeyFor(const TermKeyKey& key);

// An SGR mouse report (ESC [ < b ; x ; y M or m), cells counted from 0.
struct MouseReport {
    int column = 0;
    int row = 0;
    int buttonCode = 0;   // b: bits 0-1 button (3 none), 5 motion, 6 wheel
    bool release = false; // final 'm'
};
// Parses the parameter part of a report, between "ESC [ <" and the final byte.
std::optional<MouseReport> parseSgrMouse(std::string_view parameters, char final);

// The terminal's answers to the host's questions about pixel mouse reports:
// whether it knows SGR-pixel mode 1016 (the DECRQM answer ESC [ ? 1016 ; Ps $ y,
// column = Ps: 1 or 3 set, 2 or 4 reset, 0 unknown) and the size of a cell in
// pixels (ESC [ 6 ; height ; width t: column = width, row = height).
struct InputEvent {
    enum class Kind { Key, Mouse, PixelMouseMode, CellSize } kind = Kind::Key;
    BiosKey key;
    int column = 0, row = 0;       // mouse: cell under the pointer (0-based; pixels in pixel mode)
    std::uint16_t buttons = 0;     // mouse: bit 0 left, 1 right, 2 middle after this report
};

// Byte stream to events. A sequence cut off at the end of the bytes pushed
// so far waits for more; flush() decides it as it stands (a lone ESC is the
// Esc key) and is called when the terminal sent nothing more for a moment.
//
// The stream is framed here first: UTF-8 characters, control sequences by
// their ECMA-48 form (of any length, with any bytes), control strings (OSC,
// DCS, SOS, PM, APC up to their terminator, however long), mouse reports and
// bracketed pastes. Only well-formed key sequences and characters reach
// libtermkey, one at a time; everything else is consumed whole and dropped.
// Nothing recurses or holds more than a short sequence: a sequence or string
// longer than that is skipped as it streams in.
//
// Between ESC [ 200 ~ and ESC [ 201 ~ the bytes are pasted text: typed as
// characters (code page 437, line breaks as Enter), never taken as keys. A
// paste is kept as its bytes (one byte per pasted byte) and becomes keys only
// as next() takes them; an Esc key that arrives after it while it is still
// being typed stops it (the rest of the paste and that Esc are dropped).
class InputDecoder {
public:
    InputDecoder();
    ~InputDecoder();
    InputDecoder(const InputDecoder&) = delete;
    InputDecoder& operator=(const InputDecoder&) = delete;

    void push(std::string_view bytes);
    void flush();
    bool waiting() const;          // an incomplete sequence is held
    bool pasting() const;          // inside a bracketed paste
    void endPaste();               // a paste whose end mark never came: types what is held
    std::optional<InputEvent> next();
    const InputEvent* peek();      // what next() gives, left in place
    // Pasted bytes received and not yet taken as keys, and how many came in
    // the pastes now queued (0 and 0 when no paste is being typed).
    std::size_t pasteLeft() const;
    std::size_t pasteSize() const;
    // The terminal's answers about itself, whole, in the order they came,
    // taken out: device attributes (ESC [ ? ... c), graphics attributes
    // (ESC [ ? ... S) and the kitty graphics answer (ESC _ G ... ESC \).
    // Typed keys never form them. At most a few wait to be taken.
    std::vector<std::string> takeAnswers();

private:
    struct Unit;
    // Pasted bytes waiting to be typed.
    struct Pasted {
        std::string bytes;
        std::size_t at = 0;        // first byte not yet typed
        std::size_t total = 0;     // bytes received in all
        bool ended = false;        // the end mark came: nothing more joins it
        bool afterCr = false;
        // Drops the bytes typed, once they are many and at least half.
        void compact() {
            if (at < (std::size_t{1} << 16) || at * 2 < bytes.size()) return;
            bytes.erase(0, at);
            at = 0;
        }
    };
    enum class Skip { None, Sequence, String, String8 };
    static Unit frame(std::string_view s, bool force, bool prefixed = false);
    static std::size_t skipBytes(std::string_view s, bool force, Skip& skip);
    void startTermKey();
    void process(bool force);
    std::size_t processPaste(std::string_view s);
    Pasted& openPaste();
    std::optional<InputEvent> typePasted(Pasted& p);
    void decodeWithTermKey(const std::string& bytes);
    void addKey(const BiosKey& key);
    void addMouse(const MouseReport& report);
    TermKey* termKey_ = nullptr;
    std::string held_;             // bytes not yet decoded
    std::deque<std::variant<InputEvent, Pasted>> queue_;
    std::optional<InputEvent> front_;
    bool frontPasted_ = false;     // front_ is a key of a paste
    std::uint16_t buttons_ = 0;
    bool pasting_ = false;
    Skip skip_ = Skip::None;
    std::string string_;           // the control string being skipped, while it may be an answer
    std::vector<std::string> answers_;
    void addAnswer(std::string answer);
};

// All BIOS codes in a byte sequence, as typed (test and tool helper).
std::vector<std::uint16_t> decodeKeys(std::string_view bytes);

}  // namespace platform::terminal
