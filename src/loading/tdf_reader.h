#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Block-letter fonts (.TDF files): one or more fonts of big letters drawn
// with code page 437 cells, each letter of the characters '!' to '~' a small
// picture of up to 30 columns by 12 lines. Read whole from memory; every
// size and offset is checked against the file, so a damaged or hostile file
// gives fewer fonts or letters (each refusal with its reason), never a read
// outside it.

enum class LetterFontType : std::uint8_t {
    Outline = 0,  // the cells name parts of an outline, drawn in a style the artist chooses
    Block = 1,    // characters only: the letters take the artist's colour
    Colour = 2,   // characters with their own attributes
};

inline constexpr int kLetterMaxWidth = 30;
inline constexpr int kLetterMaxHeight = 12;
inline constexpr int kLetterMaxSpacing = 40;
inline constexpr int kLetterFirst = 0x21;   // '!'
inline constexpr int kLetterCount = 94;     // '!' to '~'
inline constexpr std::size_t kLetterNameLength = 12;

// One cell of a letter as the file gives it. drawn is false for the cells
// that draw nothing ('&' and the padding after a short row); a hard blank
// stays kHardBlank (a space that is part of the letter, where a plain space
// in a block or outline font lets what lies beneath show). attr is the
// file's only in colour fonts.
inline constexpr std::uint8_t kHardBlank = 0xFF;
struct LetterCell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    bool drawn = false;
    friend bool operator==(const LetterCell&, const LetterCell&) = default;
};

struct LetterGlyph {
    int width = 0;
    int height = 0;
    std::vector<LetterCell> cells;   // width x height, row by row
    const LetterCell& at(int column, int row) const { return cells[static_cast<std::size_t>(row * width + column)]; }
};

struct LetterFont {
    std::string name;
    LetterFontType type = LetterFontType::Block;
    int spacing = 0;                 // columns between letters
    std::array<std::optional<LetterGlyph>, kLetterCount> glyphs;
    std::vector<std::string> refusedGlyphs;   // "'A': ..." for each letter left out

    // The letter for a character, or none ('a' falls back to 'A' when the
    // font has no small letters).
    const LetterGlyph* glyph(std::uint8_t ch) const;
    // The tallest letter's height (the height of a row of letters), 1 at least.
    int height() const;
};

struct TdfFile {
    std::vector<LetterFont> fonts;
    std::vector<std::string> refusals;   // whole fonts, or the file, with the reason
};

// The fonts of a .TDF file's bytes.
TdfFile readTdf(std::span<const std::uint8_t> bytes);

// The largest .TDF file read from disk (real ones are a few tens of KB).
inline constexpr std::size_t kTdfMaxFileSize = std::size_t{4} << 20;
// Reads the file at path (at most kTdfMaxFileSize bytes). Empty result and a
// refusal when it cannot be read.
TdfFile readTdfFile(const std::string& path);

const char* letterFontTypeName(LetterFontType type);   // "outline", "block", "colour"
