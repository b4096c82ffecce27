// The terminal input decoder on arbitrary byte streams, as typed or pasted:
// bytes split into reads at places the input chooses, pauses (flush) between
// some of them, and the same bytes again inside a bracketed paste. Nothing
// may crash, every event must be a key or a mouse report in range, and a
// paste must give keys only (no mouse) that no command reads as its key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include "platform/hosts/terminal_input.h"

using platform::terminal::InputDecoder;
using platform::terminal::InputEvent;

namespace {

void drain(InputDecoder& d, bool pasted) {
    while (auto e = d.next()) {
        if (e->kind == InputEvent::Kind::PixelMouseMode || e->kind == InputEvent::Kind::CellSize) {
            // The terminal's answers: never from a paste, small numbers.
            if (pasted || e->column < 0 || e->row < 0) std::abort();
        } else if (e->kind == InputEvent::Kind::Mouse) {
            if (pasted || e->column < 0 || e->row < 0 || e->buttons > 7) std::abort();
        } else if (e->key.code == 0) {
            std::abort();
        } else if (pasted) {
            // Typed text: Enter, or a character with no extended code (224, the
            // glyph alpha, is a character when no scan code comes with it).
            const std::uint8_t ch = e->key.code & 0xFF;
            if (e->key.code != 0x1C0D && (ch == 0 || ((ch == 0xE0 || ch < 0x20) && e->key.scanCode != 0)))
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the read size; reads of 1 to 16 bytes.
    const std::size_t step = (data[0] & 0x0F) + 1;
    const bool pauses = data[0] & 0x10;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    InputDecoder typed;
    for (std::size_t i = 0; i < bytes.size(); i += step) {
        typed.push(bytes.substr(i, step));
        if (pauses) typed.flush();
        drain(typed, false);
    }
    typed.flush();
    drain(typed, false);
    if (typed.waiting()) std::abort();

    std::string body(bytes);
    for (std::size_t at; (at = body.find("\x1b[201~")) != std::string::npos;) body.erase(at, 6);
    InputDecoder pasted;
    pasted.push("\x1b[200~");
    for (std::size_t i = 0; i < body.size(); i += step) {
        pasted.push(std::string_view(body).substr(i, step));
        drain(pasted, true);
    }
    pasted.endPaste();
    drain(pasted, true);
    if (pasted.pasting() || pasted.waiting()) std::abort();

    std::string contents(bytes);
    std::erase_if(contents, [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == 0x07 || b == 0x18 || b == 0x1A || b == 0x1B || b == 0x9C;
    });
    const char* openers[] = {"\x1b]", "\x1bP", "\x1b_", "\x9d"};
    const std::string string = openers[data[0] >> 6] + contents + "\x07x";
    InputDecoder quiet;
    for (std::size_t i = 0; i < string.size(); i += step) quiet.push(std::string_view(string).substr(i, step));
    quiet.flush();
    auto only = quiet.next();
    if (!only || only->kind != InputEvent::Kind::Key || only->key.code != 0x2D78 || quiet.next()) std::abort();
    return 0;
}
