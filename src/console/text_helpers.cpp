/*
 * Helpers for numbers, fixed-width text, code page 437 case changes, attribute colour fields and
 * file names. They keep no state. fitPathLine builds on shortenedPath, and the file-name helpers
 * build on fileNamePart and upperCase.
 */
#include "console/text_helpers.h"
#include <algorithm>
#include <filesystem>
#include <system_error>
#include "platform/dos.h"

std::string numberText(std::int32_t n) { return std::to_string(n); }

// Empty text, a lone sign, any non-digit or a value outside the int32 range all give 0, so 0
// cannot tell "0" from bad input.
std::int32_t textNumber(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t start = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        start = 1;
    }
    if (start == s.size()) return 0;
    std::int64_t value = 0;
    for (std::size_t i = start; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        value = value * 10 + (s[i] - '0');
        // Allows 2^31 itself so that "-2147483648" parses; the range check below then rejects
        // "+2147483648". Stopping here also keeps a long digit string from overflowing the 64-bit
        // sum.
        if (value > std::int64_t{1} << 31) return 0;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<std::int32_t>(value);
}

std::string hexByte(std::uint8_t b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // The high nibble gives the first digit: 0xA7 gives "A7".
    return {digits[b >> 4], digits[b & 15]};
}

std::string repeatChar(char c, int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), c) : std::string(); }

std::string fitText(std::string_view s, int n) {
    if (n <= 0) return {};
    // Cuts s to n characters, then pads a shorter result with spaces, so the length is always
    // exactly n.
    std::string out(s.substr(0, static_cast<std::size_t>(n)));
    out.resize(static_cast<std::size_t>(n), ' ');
    return out;
}

std::string padLeft(std::string_view s, int n, char c) {
    return repeatChar(c, n - static_cast<int>(s.size())) + std::string(s);
}

std::string shortenedPath(std::string_view path, std::size_t room) {
    if (path.size() <= room) return std::string(path);
    if (room == 0) return {};
    // The result is exactly room characters: "/a/b/c.ans" in room 6 gives the lead mark followed
    // by "c.ans".
    return static_cast<char>(kLeadMark) + std::string(path.substr(path.size() - (room - 1)));
}

std::string fitPathLine(std::string_view text, std::size_t room) {
    if (text.size() <= room) return std::string(text);
    // The path starts at the text's first character when that is "/", else just after the first "
    // /". Text with neither comes back whole and may stay too long.
    std::size_t start = text.starts_with('/') ? 0 : text.find(" /");
    if (start == std::string_view::npos) return std::string(text);
    if (text[start] == ' ') ++start;
    std::size_t end = text.rfind(": ");
    // A ": " before the path's start is ignored, and the path then runs to the end of the text.
    if (end == std::string_view::npos || end < start) end = text.size();
    const std::size_t others = text.size() - (end - start);
    // When the words outside the path fill the room by themselves, the text is returned whole.
    // Otherwise at least one cell is left for the shortened path.
    if (others >= room) return std::string(text);
    // "Cannot read /a/b/c.ans: denied" (30) in room 25: 20 characters stay whole, and the path
    // gets 5 cells, the lead mark plus ".ans".
    return std::string(text.substr(0, start)) + shortenedPath(text.substr(start, end - start), room - others) +
           std::string(text.substr(end));
}

namespace {
// Lower-case code, upper-case code.
constexpr std::uint8_t kAccentedPairs[][2] = {
    {129, 154}, {130, 144}, {132, 142}, {134, 143}, {135, 128}, {148, 153}, {155, 157}, {164, 165},
};
}  // namespace

// Only a-z and the lower codes of kAccentedPairs change; every other byte comes back as it was.
char upperChar(char c) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code >= 'a' && code <= 'z') return static_cast<char>(code - 32);
    for (const auto& pair : kAccentedPairs)
        if (code == pair[0]) return static_cast<char>(pair[1]);
    return c;
}

// The reverse of upperChar: A-Z and the upper codes of kAccentedPairs.
char lowerChar(char c) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code >= 'A' && code <= 'Z') return static_cast<char>(code + 32);
    for (const auto& pair : kAccentedPairs)
        if (code == pair[1]) return static_cast<char>(pair[0]);
    return c;
}

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperChar(c);
    return out;
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerChar(c);
    return out;
}

int foregroundOf(std::uint8_t attr) { return attr % 16; }

int foregroundColour(std::uint8_t attr, bool blinkMode) {
    // With blinkMode, bit 7 adds 16: 0x9E gives 30.
    return attr % 16 + ((blinkMode && (attr & 0x80)) ? 16 : 0);
}

int backgroundColour(std::uint8_t attr, bool blinkMode) {
    if (blinkMode) attr &= 0x7F;
    return attr >> 4;
}

// With blinkMode, fg 16-31 sets bit 7 and 0-15 clears it; without blinkMode only the low nibble is
// written and bit 7 belongs to the background. Example: 0x1E, fg 20, blinkMode gives 0x94.
void setForeground(std::uint8_t& attr, int fg, bool blinkMode) {
    if (blinkMode) {
        if (fg >= 16) {
            fg -= 16;
            attr |= 0x80;
        } else {
            attr &= 0x7F;
        }
    }
    attr = static_cast<std::uint8_t>((attr & 0xF0) | (fg & 0x0F));
}

void setBackground(std::uint8_t& attr, int bg, bool blinkMode) {
    // With blinkMode the blink bit is kept and bg is cut to 0-7; without it bg 0-15 fills the
    // whole high nibble.
    if (blinkMode)
        attr = static_cast<std::uint8_t>((attr & 0x80) + (bg & 7) * 16 + attr % 16);
    else
        attr = static_cast<std::uint8_t>((bg & 15) * 16 + attr % 16);
}

bool fileExists(std::string_view path) {
    const auto attributes = platform::dos::attributes(path);
    // A path whose archive bit is clear reports false even when its attributes can be read.
    return attributes && (*attributes & platform::dos::Archive);
}

namespace {
// The index just past the last "\" or "/", or 0 without one, so directoryPart is then empty and
// fileNamePart is the whole path.
std::size_t afterLastSeparator(std::string_view path) {
    const auto at = path.find_last_of("\\/");
    return at == std::string_view::npos ? 0 : at + 1;
}
}  // namespace

std::string fileNamePart(std::string_view path) { return std::string(path.substr(afterLastSeparator(path))); }

std::string directoryPart(std::string_view path) { return std::string(path.substr(0, afterLastSeparator(path))); }

std::string extensionKey(std::string_view path) {
    const std::string name = fileNamePart(path);
    const auto dot = name.rfind('.');
    // Only the file name is searched, so a dot in a directory is ignored: "a.b/LOGO.ans" gives
    // "ANS", and "LOGO." gives "".
    return dot == std::string::npos ? std::string() : upperCase(std::string_view(name).substr(dot + 1));
}

bool slashPath(const std::string& parameter) {
    if (parameter.size() < 2 || parameter[0] != '/') return false;
    std::error_code error;
    // The error_code form keeps exists from throwing. A parameter with no second "/", such as
    // "/X", counts as a path only when it exists.
    return parameter.find('/', 1) != std::string::npos || std::filesystem::exists(parameter, error);
}

std::string withExtension(std::string_view name, std::string_view extension) {
    const auto dot = name.rfind('.');
    // Without a dot, stem is the whole name and own is the name itself, whose letters then decide
    // the case.
    const std::string_view stem = name.substr(0, dot), own = dot == std::string_view::npos ? name : name.substr(dot + 1);
    const auto has = [own](char from, char to) { return std::any_of(own.begin(), own.end(), [=](char c) { return c >= from && c <= to; }); };
    const bool lower = has('a', 'z') && !has('A', 'Z');
    return std::string(stem) + "." + (lower ? lowerCase(extension) : std::string(extension));
}

std::string baseName(std::string_view path) {
    std::string name = fileNamePart(path);
    // The first dot, unlike withExtension's last: "LOGO.TAR.GZ" gives "LOGO".
    const auto dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}
