#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Code page 437, the character set of the PC text screen, and Unicode.
// Every code 0-255 has a display glyph: the control codes show their
// pictures (1 is a smiling face, 0x1B a left arrow), 0 shows as a space,
// 0x7F as a house and 0xFF as a no-break space.
namespace platform::cp437 {

// Display glyph of a code as a Unicode code point.
char32_t toUnicode(std::uint8_t code);
// The same glyph encoded in UTF-8 (1 to 3 bytes; never a byte below 32).
std::string_view utf8(std::uint8_t code);
void appendUtf8(std::string& out, std::uint8_t code);

// One UTF-8 character at the start of bytes (not empty): its length (1-4)
// with its code point, 0 while it is cut off at the end, or minus the
// number of bytes that form no character (a stray byte, an overlong form, a
// surrogate), to be skipped.
long decodeUtf8(std::string_view bytes, char32_t& codePoint);

// Bytes (a file name, a typed option) made safe to print on a terminal:
// well-formed UTF-8 characters stay as they are; control codes (C0, DEL and
// the C1 range) and bytes that form no UTF-8 character show as their glyphs
// above, as the editor's screens show them, so nothing printed acts on the
// terminal.
std::string visibleText(std::string_view bytes);

// Code for a typed or read Unicode character: ASCII maps to itself, every
// display glyph to its code, a few look-alikes (Greek small beta, micro sign,
// ohm sign, n-ary sum ...) to the code showing them. Characters that code
// page 437 cannot show give no code.
std::optional<std::uint8_t> fromUnicode(char32_t codePoint);

// UTF-8 encoding of any code point (surrogates and values above U+10FFFF
// become U+FFFD). Returns the number of bytes written to out (1-4).
std::size_t encodeUtf8(char32_t codePoint, char out[4]);

// The code point of the UTF-8 character at text[at], at moved past it. A
// malformed or cut sequence gives U+FFFD and moves past its first byte only.
char32_t nextCodePoint(std::string_view text, std::size_t& at);

// UTF-8 text (a file name as Linux keeps it) as codes, one per character:
// each character code page 437 shows as its code, any other (a control
// character, one it lacks, a malformed byte) as standIn.
std::string fromUtf8(std::string_view text, std::uint8_t standIn);

}  // namespace platform::cp437
