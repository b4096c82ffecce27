#include "platform/keyboard.h"
#include "platform/host.h"

namespace platform::keyboard {
namespace {

constexpr int kBufferSize = 16;
constexpr int kWaitMs = 50;

struct State {
    std::uint16_t buffer[kBufferSize] = {};
    int head = 0, count = 0;
    std::uint8_t shiftFlags = 0;
    int pendingScan = -1;             // second byte of an extended key for readChar
    RawHandler rawHandler = nullptr;
};

State state;

std::uint16_t pop() {
    std::uint16_t code = state.buffer[state.head];
    state.head = (state.head + 1) % kBufferSize;
    --state.count;
    return code;
}

// The BIOS keeps the shift-flags byte up to date from the modifier keys.
void trackModifier(std::uint8_t scanCode) {
    std::uint8_t bit = 0;
    switch (scanCode & 0x7F) {
    case 0x2A: bit = kShiftLeft; break;
    case 0x36: bit = kShiftRight; break;
    case 0x1D: bit = kCtrl; break;
    case 0x38: bit = kAlt; break;
    default: return;
    }
    if (scanCode & 0x80) state.shiftFlags &= ~bit;
    else state.shiftFlags |= bit;
}

// The host is asked for input while the buffer has room for a key, or the
// raw hook takes them: a full buffer takes no key, and a program reading a
// run of keys (a paste) comes here several times for each key it reads.
void pumpForKeys() {
    if (state.count < kBufferSize || state.rawHandler) pump();
}

std::uint16_t waitForKey() {
    for (;;) {
        pumpForKeys();
        if (state.count > 0) return pop();
        waitForHost(kWaitMs);
    }
}

}  // namespace

void reset() { state = State{}; }

void keyEvent(std::uint8_t scanCode, std::uint16_t biosCode) {
    if (state.rawHandler) {
        state.rawHandler(scanCode);
        return;
    }
    trackModifier(scanCode);
    if (!(scanCode & 0x80) && biosCode != 0) push(biosCode);
}

bool push(std::uint16_t biosCode) {
    if (state.count == kBufferSize) return false;
    state.buffer[(state.head + state.count) % kBufferSize] = biosCode;
    ++state.count;
    return true;
}

void setShiftFlags(std::uint8_t flags) { state.shiftFlags = flags; }

int buffered() { return state.count + (state.pendingScan >= 0 ? 1 : 0); }

std::uint16_t peek() {
    pumpForKeys();
    return state.count > 0 ? state.buffer[state.head] : 0;
}

std::uint16_t read() { return waitForKey(); }

bool charReady() {
    pumpForKeys();
    return buffered() > 0;
}

std::uint8_t readChar() {
    if (state.pendingScan >= 0) {
        pumpForKeys();
        auto scan = static_cast<std::uint8_t>(state.pendingScan);
        state.pendingScan = -1;
        return scan;
    }
    std::uint16_t code = waitForKey();
    auto ch = static_cast<std::uint8_t>(code & 0xFF);
    auto scan = static_cast<std::uint8_t>(code >> 8);
    // Extended keys come as 0 and then the scan code; the grey keys too.
    if (ch == 0 || (ch == 0xE0 && scan != 0)) {
        state.pendingScan = scan;
        return 0;
    }
    return ch;
}

void flush() {
    pump();
    state.head = state.count = 0;
    state.pendingScan = -1;
}

std::uint8_t shiftFlags() {
    pump();
    return state.shiftFlags;
}

void installRawHandler(RawHandler handler) { state.rawHandler = handler; }
void removeRawHandler() { state.rawHandler = nullptr; }
bool rawHandlerInstalled() { return state.rawHandler != nullptr; }

}  // namespace platform::keyboard
