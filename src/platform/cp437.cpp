#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform::cp437 {
namespace {

// Glyph code points for codes 0 to 31, indexed by code.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Glyph code points for codes 0x80 to 0xFF, indexed by code minus 0x80.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Characters that look like a code page 437 glyph without being its
// canonical code point.
constexpr std::pair<char32_t, std::uint8_t> kLookAlikes[] = {
    {0x03B2, 0xE1},  // Greek small beta: sharp s
    {0x03BC, 0xE6},  // Greek small mu: micro sign
    {0x2126, 0xEA},  // ohm sign: Omega
    {0x2211, 0xE4},  // n-ary sum: Sigma
    {0x220F, 0xE3},  // n-ary product: pi
    {0x2208, 0xEE},  // element of: epsilon
    {0x2205, 0xED},  // empty set: phi
    {0x00F0, 0xEB},  // eth: delta
    {0x2713, 0xFB},  // check mark: square root
    {0x25CF, 0x07},  // black circle: bullet
};

// utf8 holds up to 4 bytes per code, with utf8Length saying how many count; reverse has room for
// codes 1 to 255 plus each look-alike, and reverseCount is its filled part.
struct Tables {
    std::array<char32_t, 256> unicode{};
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<std::uint8_t, 256> utf8Length{};
    std::array<std::pair<char32_t, std::uint8_t>, 256 + std::size(kLookAlikes)> reverse{};
    std::size_t reverseCount = 0;
};

Tables buildTables() {
    Tables t;
    for (int code = 0; code < 256; ++code) {
        char32_t u;
        // Codes 32 to 126 are their own ASCII code points; the controls and 0x7F take their
        // glyphs.
        if (code < 32) u = kLow[code];
        else if (code == 0x7F) u = 0x2302;
        else if (code < 0x80) u = static_cast<char32_t>(code);
        else u = kHigh[code - 0x80];
        t.unicode[code] = u;
        char buf[4];
        std::size_t n = encodeUtf8(u, buf);
        std::copy(buf, buf + n, t.utf8[code].begin());
        t.utf8Length[code] = static_cast<std::uint8_t>(n);
    }
    // Reverse lookup: the display glyphs (code 0 shows as a space but a typed
    // space is 32, so it is left out), then the look-alikes.
    for (int code = 1; code < 256; ++code)
        t.reverse[t.reverseCount++] = {t.unicode[code], static_cast<std::uint8_t>(code)};
    for (auto [u, code] : kLookAlikes)
        t.reverse[t.reverseCount++] = {u, code};
    // Sorted by code point, then by code, for the binary search in fromUnicode; when a code point
    // appears twice, its lower code is found first.
    std::sort(t.reverse.begin(), t.reverse.begin() + t.reverseCount);
    return t;
}

const Tables& tables() {
    // A function-local static: built once, on the first call, even with callers on several
    // threads.
    static const Tables t = buildTables();
    return t;
}

}  // namespace

std::size_t encodeUtf8(char32_t cp, char out[4]) {
    // Surrogates and values past U+10FFFF become U+FFFD, which takes three bytes.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // For example, U+263A gives E2 98 BA: 0x2 after E0, then 0x18 and 0x3A after 0x80.
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

char32_t toUnicode(std::uint8_t code) { return tables().unicode[code]; }

std::string_view utf8(std::uint8_t code) {
    const Tables& t = tables();
    return {t.utf8[code].data(), t.utf8Length[code]};
}

void appendUtf8(std::string& out, std::uint8_t code) { out.append(utf8(code)); }

long decodeUtf8(std::string_view s, char32_t& cp) {
    const auto b = static_cast<unsigned char>(s[0]);
    // The lead byte decides the length; a continuation byte, C0 or C1 (overlong two-byte leads)
    // and F5 to FF give 0.
    const std::size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0) return -1;
    // Keeps the lead's payload bits: 0x7F >> 2 is 0x1F for a two-byte lead, 0x0F for three, 0x07
    // for four.
    cp = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        // The input ends inside the character: 0, cut off.
        if (i >= s.size()) return 0;
        const auto c = static_cast<unsigned char>(s[i]);
        // A byte that is not a continuation at position i gives minus i, so only the bytes before
        // it are skipped and it is read again as a new lead.
        if ((c & 0xC0) != 0x80) return -static_cast<long>(i);
        cp = cp << 6 | (c & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return -static_cast<long>(n);
    return static_cast<long>(n);
}

std::string visibleText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        const long n = decodeUtf8(bytes.substr(i), cp);
        // Also catches cut-off input (n is 0) and the C1 controls U+0080 to U+009F.
        if (n <= 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            // A control code is its one byte (C1 ones are two in UTF-8), and a
            // byte of no character is one: each shows as its glyph.
            const std::size_t shown = n > 0 ? static_cast<std::size_t>(n) : 1;
            for (std::size_t k = 0; k < shown; ++k) appendUtf8(out, static_cast<std::uint8_t>(bytes[i + k]));
            i += shown;
            continue;
        }
        out.append(bytes.substr(i, static_cast<std::size_t>(n)));
        i += static_cast<std::size_t>(n);
    }
    return out;
}

std::optional<std::uint8_t> fromUnicode(char32_t cp) {
    // ASCII, controls included, maps to itself.
    if (cp < 0x80) return static_cast<std::uint8_t>(cp);
    const Tables& t = tables();
    auto end = t.reverse.begin() + t.reverseCount;
    // The pair {cp, 0} sorts before every pair with that code point, so lower_bound lands on its
    // first entry.
    auto it = std::lower_bound(t.reverse.begin(), end, std::pair<char32_t, std::uint8_t>{cp, 0});
    if (it != end && it->first == cp) return it->second;
    return std::nullopt;
}

char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    char32_t codePoint = 0;
    const long length = decodeUtf8(text.substr(at), codePoint);
    if (length <= 0) {
        // Skipping one byte keeps callers' loops moving forward on any input.
        ++at;
        return 0xFFFD;
    }
    at += static_cast<std::size_t>(length);
    return codePoint;
}

std::string fromUtf8(std::string_view text, std::uint8_t standIn) {
    std::string codes;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t codePoint = nextCodePoint(text, at);
        const std::optional<std::uint8_t> code =
            codePoint < 0x20 || codePoint == 0x7F || codePoint == 0xFFFD ? std::nullopt : fromUnicode(codePoint);
        codes += static_cast<char>(code.value_or(standIn));
    }
    return codes;
}

}  // namespace platform::cp437
