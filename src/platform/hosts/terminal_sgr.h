#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/cell.h"
#include "platform/cp437.h"
#include "platform/hosts/terminal_colour_depth.h"

// Text cells as a terminal shows them: code page 437 glyphs in UTF-8 with
// SGR colours of the terminal's depth (24-bit, else the nearest of 256 or
// of 16), written into a sink (a growing string for frames, or a
// fixed buffer where nothing may allocate, as in a signal handler).
namespace platform::terminal {

struct StringSink {
    std::string& s;
    void put(const char* p, std::size_t n) { s.append(p, n); }
};

template <class Sink> void putText(Sink& out, const char* text) { out.put(text, std::strlen(text)); }

template <class Sink> void putNumber(Sink& out, unsigned value) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    char text[12];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    out.put(text, static_cast<std::size_t>(n));
}

// Moves the terminal cursor to a cell (0-based) from wherever it is.
template <class Sink> void putCursorPosition(Sink& out, int x, int y) {
    putText(out, "\x1b[");
    if (y > 0 || x > 0) putNumber(out, static_cast<unsigned>(y + 1));
    if (x > 0) {
        out.put(";", 1);
        putNumber(out, static_cast<unsigned>(x + 1));
    }
    out.put("H", 1);
}

// One cell as the terminal shows it.
struct Shown {
    std::uint32_t fg = 0, bg = 0;  // 0x00RRGGBB
    char32_t ch = 0;               // the character, a code point
    bool blink = false;
    friend bool operator==(const Shown&, const Shown&) = default;
};

constexpr std::uint32_t kUnknownColour = 0xFFFFFFFF;

// The terminal's current drawing colours, so only changes are sent, and
// how colours are sent to it.
struct Pen {
    std::uint32_t fg = kUnknownColour, bg = kUnknownColour;
    int blink = -1;
    ColourDepth depth = ColourDepth::Direct;
};

// A foreground (or background) colour's SGR parameters at the depth.
template <class Sink> void putColour(Sink& out, ColourDepth depth, bool foreground, std::uint32_t rgb) {
    if (depth == ColourDepth::Ansi16) {
        const int ansi = nearestAnsiColour(rgb);
        putNumber(out, static_cast<unsigned>((foreground ? 30 : 40) + (ansi < 8 ? ansi : 60 + ansi - 8)));
        return;
    }
    if (depth == ColourDepth::Cube256) {
        putText(out, foreground ? "38;5;" : "48;5;");
        putNumber(out, static_cast<unsigned>(nearestCubeColour(rgb)));
        return;
    }
    putText(out, foreground ? "38;2;" : "48;2;");
    putNumber(out, (rgb >> 16) & 0xFF);
    out.put(";", 1);
    putNumber(out, (rgb >> 8) & 0xFF);
    out.put(";", 1);
    putNumber(out, rgb & 0xFF);
}

template <class Sink> void putPen(Sink& out, Pen& pen, const Shown& cell) {
    bool any = false;
    auto sep = [&] {
        out.put(any ? ";" : "\x1b[", any ? 1 : 2);
        any = true;
    };
    if (pen.blink != static_cast<int>(cell.blink)) {
        sep();
        putText(out, cell.blink ? "5" : "25");
        pen.blink = cell.blink;
    }
    if (pen.fg != cell.fg) {
        sep();
        putColour(out, pen.depth, true, cell.fg);
        pen.fg = cell.fg;
    }
    if (pen.bg != cell.bg) {
        sep();
        putColour(out, pen.depth, false, cell.bg);
        pen.bg = cell.bg;
    }
    if (any) out.put("m", 1);
}

// The pen the terminal erases with around the emulated screen (a clear, a
// scrolled-in row of a wider terminal): black, as a PC monitor's border,
// never the terminal's own background; grey writing for notices.
inline constexpr char kMarginPen[] = "\x1b[0;38;2;170;170;170;48;2;0;0;0m";

template <class Sink> void putMarginPen(Sink& out, Pen& pen) {
    const ColourDepth depth = pen.depth;
    if (depth == ColourDepth::Direct) {
        putText(out, kMarginPen);
        pen = Pen{0xAAAAAA, 0x000000, 0, depth};
        return;
    }
    putText(out, "\x1b[0m");
    pen = Pen{kUnknownColour, kUnknownColour, 0, depth};
    putPen(out, pen, Shown{0xAAAAAA, 0x000000, 0, false});
}

template <class Sink> void putCell(Sink& out, Pen& pen, const Shown& cell) {
    putPen(out, pen, cell);
    char bytes[4];
    out.put(bytes, cp437::encodeUtf8(cell.ch, bytes));
}

// Text cell as shown: colours through the screen's 16 attribute colours,
// bit 7 blinking (blink mode) or bright background (intensity mode).
struct TextColours {
    const std::array<std::uint32_t, 16>& rgb;
    bool blinkMode;
    Shown shown(Cell c) const {
        Shown s;
        s.ch = cp437::toUnicode(c.ch);
        s.fg = rgb[c.attr & 0x0F];
        if (blinkMode) {
            s.bg = rgb[(c.attr >> 4) & 7];
            s.blink = c.attr & 0x80;
        } else {
            s.bg = rgb[c.attr >> 4];
        }
        return s;
    }
};

}  // namespace platform::terminal
