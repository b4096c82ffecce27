/*
 * Writes the palette, the font and the picture as initialised byte arrays in assembler, Pascal or
 * C. One Dialect table per language holds all the punctuation, so the routines that write the
 * palette, font, constants and picture are shared by all three languages. Every piece of text goes
 * through SourceText, which buffers up to 8192 bytes and passes them to writeSaveBytes. After the
 * first failed write, SourceText sends nothing more. writeSourceFile writes the header comment,
 * then the declaration prefix, then the palette, the font and the picture in that fixed order, and
 * stops at the first failed flush.
 */
#include "saving/source_writer.h"
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include "core/canvas.h"
#include "saving/save_context.h"

namespace {

constexpr std::string_view kHeaderText = "saved using Tessary v0.20Beta";

// A constant line: prefix, ID, name and separator, the number, the end.
struct ConstantLine {
    // In C, for example, an image ID of LOGO and a width of 80 give "#define LOGO_WIDTH 80"
    // followed by a newline.
    std::string_view prefix, separator, end;
};

// The punctuation of one language. Openings are prefix + ID + suffix.
struct Dialect {
    std::string_view commentOpen, commentClose;
    std::string_view declarationPrefix;
    std::string_view lineStart;
    bool commaEndsDataLine;
    std::string_view numberPrefix;
    bool hexNumbers;                 // two upper-case hex digits, else three decimal
    std::string_view paletteOpenPrefix, paletteOpenSuffix, paletteClose;
    std::string_view fontOpenPrefix, fontOpenSuffix, fontClose;
    ConstantLine constant;
    std::string_view pictureOpenPrefix, pictureOpenMiddle, pictureOpenSuffix;
    bool pictureOpenHasLength;       // the array bounds name the length
    std::string_view pictureClose;
};

// Assembler has no comment close and no declaration prefix, and every data line starts a new DB
// with no comma at its end. Its arrays are labels, so the picture's opening carries no length.
const Dialect kAssembler{
    "; ", "", "", "\n  DB ", false, "", false,
    "", "_PAL LABEL BYTE", "",
    "\n\n", "_FONT LABEL BYTE\n  DB ", "\n\n",
    {"", " EQU ", "\n"},
    "", " LABEL BYTE", "", false, "",
};

// Pascal writes numbers as # and three decimal digits, so 7 becomes #007. Its palette and font
// bounds are fixed at 192 and 4096 (256 glyphs of 16 rows), which match the counts that
// writePalette and writeFont emit.
const Dialect kPascal{
    "{ ", " }", "const\n", "\n  ", true, "#", false,
    "  ", "_PAL: array[1..192] of Char = (", ");\n\n",
    "  ", "_FONT: array[1..4096] of Char = (\n  ", ");\n\n",
    {"  ", "=", ";\n"},
    "  ", ": array[1..", "] of Char = (", true, ");",
};

// C writes numbers as 0x and two upper-case hex digits, so 171 becomes 0xAB.
const Dialect kC{
    "/* ", " */", "const\n", "\n  ", true, "0x", true,
    "unsigned char ", "_PAL [] = {", "};\n\n",
    "unsigned char ", "_FONT [] = {\n  ", "};\n\n",
    {"#define ", " ", "\n"},
    "unsigned char ", " [] = {", "", false, "};",
};

// Flushed during the picture once it holds more than this.
constexpr int kSourceFlushAt = 7936;

class SourceText {
public:
    SourceText(SaveContext& save, const Dialect& d) : save_(save), d_(d) {}

    void put(std::string_view text) {
        // Flushes before copying whenever the piece would not fit in what is left of the buffer.
        // used_ is reset even after a failure, so the buffer keeps being reused.
        if (used_ + static_cast<int>(text.size()) > static_cast<int>(sizeof buffer_)) flush();
        std::copy(text.begin(), text.end(), buffer_ + used_);
        used_ += static_cast<int>(text.size());
    }
    // Writes one raw byte of any value, used for the picture's character between apostrophes.
    void putByte(std::uint8_t b) { put(std::string_view(reinterpret_cast<const char*>(&b), 1)); }

    void putNumber(std::uint8_t value) {
        // In assembler the prefix is empty and the number is decimal, so 7 is written as 007.
        put(d_.numberPrefix);
        char digits[3];
        if (d_.hexNumbers) {
            constexpr char kHex[] = "0123456789ABCDEF";
            digits[0] = kHex[value >> 4];
            digits[1] = kHex[value & 15];
            put(std::string_view(digits, 2));
        } else {
            digits[0] = static_cast<char>('0' + value / 100);
            digits[1] = static_cast<char>('0' + value / 10 % 10);
            digits[2] = static_cast<char>('0' + value % 10);
            put(std::string_view(digits, 3));
        }
    }

    // The comma after a value: none after the last one, and in assembler none
    // at the end of a data line.
    void putComma(bool lastValue, bool endsDataLine) {
        // With 12 values per line, value index 11 ends a data line. Assembler then writes no
        // comma, because the next line starts a fresh DB, while Pascal and C keep the comma. The
        // last value never takes one.
        if (!lastValue && !(endsDataLine && !d_.commaEndsDataLine)) put(",");
    }

    // Answers false (and stops writing) after a short write.
    bool flush() {
        // failed_ stays set once it is set, so every later flush writes nothing and answers false.
        // An empty buffer answers success without writing anything.
        if (failed_ || used_ == 0) return !failed_;
        failed_ = !writeSaveBytes(save_, buffer_, used_);
        used_ = 0;
        return !failed_;
    }
    int used() const { return used_; }
    const SaveChoice& choice() const { return save_.choice; }

private:
    SaveContext& save_;
    const Dialect& d_;
    std::uint8_t buffer_[8192];
    int used_ = 0;
    bool failed_ = false;
};

// Writes 192 values, 12 to a line, which makes 16 data lines. It flushes at the end and answers
// whether every write so far succeeded.
bool writePalette(const Dialect& d, SourceText& out, const std::uint8_t* palette) {
    constexpr int kValues = 192, kPerLine = 12;
    out.put(d.paletteOpenPrefix);
    out.put(out.choice().imageId);
    out.put(d.paletteOpenSuffix);
    for (int i = 0; i < kValues; ++i) {
        if (i % kPerLine == 0) out.put(d.lineStart);
        out.putNumber(palette[i]);
        out.putComma(i == kValues - 1, i % kPerLine == kPerLine - 1);
    }
    out.put(d.paletteClose);
    return out.flush();
}

// Puts each glyph's 16 rows on one data line and writes lineStart only between glyphs; the opening
// suffix supplies the first line's start. Flushing after every glyph keeps the buffer far from
// full. On a failure the function returns before writing fontClose.
bool writeFont(const Dialect& d, SourceText& out, const std::uint8_t* font) {
    constexpr int kGlyphs = 256, kRows = 16;
    out.put(d.fontOpenPrefix);
    out.put(out.choice().imageId);
    out.put(d.fontOpenSuffix);
    for (int g = 0; g < kGlyphs; ++g) {
        for (int k = 0; k < kRows; ++k) {
            out.putNumber(font[g * kRows + k]);
            out.putComma(g == kGlyphs - 1 && k == kRows - 1, k == kRows - 1);
        }
        if (g < kGlyphs - 1) out.put(d.lineStart);
        if (!out.flush()) return false;
    }
    out.put(d.fontClose);
    return true;
}

// The value goes through std::to_string, so it prints in decimal in every dialect, even C.
void writeConstant(const Dialect& d, SourceText& out, std::string_view name, long value) {
    out.put(d.constant.prefix);
    out.put(out.choice().imageId);
    out.put(name);
    out.put(d.constant.separator);
    out.put(std::to_string(value));
    out.put(d.constant.end);
}

bool writePicture(const Dialect& d, SourceText& out, const Document& doc) {
    constexpr int kCellsPerLine = 8;
    constexpr std::uint8_t kApostrophe = 39;
    const int width = doc.width;
    // depth is capped by the document's line count, so a region taller than the page writes only
    // the lines that exist.
    const int depth = std::min<int>(out.choice().region.rows, doc.lines);
    // The length counts two bytes per cell, a character and an attribute, so 80 columns by 25
    // lines give 4000.
    const long length = static_cast<long>(depth) * width * 2;
    writeConstant(d, out, "_WIDTH", width);
    writeConstant(d, out, "_DEPTH", depth);
    writeConstant(d, out, "_LENGTH", length);
    out.put(d.pictureOpenPrefix);
    out.put(out.choice().imageId);
    out.put(d.pictureOpenMiddle);
    // Only Pascal puts the length into the array bounds, as in array[1..4000].
    if (d.pictureOpenHasLength) out.put(std::to_string(length));
    out.put(d.pictureOpenSuffix);

    const long cells = static_cast<long>(depth) * width;
    for (long i = 0; i < cells; ++i) {
        const Cell cell = doc.scratch[static_cast<int>(i / width) + 1][i % width];
        if (i % kCellsPerLine == 0) out.put(d.lineStart);
        // An apostrophe cannot sit between apostrophes in this form, so it is written as its
        // number. Any other character becomes a quoted literal followed by its attribute, as in
        // 'A',0x07 in C.
        if (cell.ch == kApostrophe) {
            out.putNumber(kApostrophe);
        } else {
            out.put("'");
            out.putByte(cell.ch);
            out.put("'");
        }
        // This comma between a cell's character and its attribute is written every time, even in
        // assembler, because both always fall on the same line.
        out.put(",");
        out.putNumber(cell.attr);
        out.putComma(i == cells - 1, i % kCellsPerLine == kCellsPerLine - 1);
        // The flush is checked on each cell once the buffer passes the threshold, so a failing
        // disk stops the loop within one cell.
        if (out.used() > kSourceFlushAt && !out.flush()) return false;
    }
    // pictureClose is left in the buffer and goes out with writeSourceFile's last flush.
    out.put(d.pictureClose);
    return true;
}

}  // namespace

void writeSourceFile(SaveContext& save, SourceDialect dialect, bool picture, bool palette, bool font,
                     const Document& doc) {
    // Any dialect other than Assembler or PascalSource is written as C.
    const Dialect& d = dialect == SourceDialect::Assembler      ? kAssembler
                       : dialect == SourceDialect::PascalSource ? kPascal
                                                                : kC;
    SourceText out(save, d);
    out.put(d.commentOpen);
    out.put(kHeaderText);
    out.put(d.commentClose);
    out.put("\n\n");
    // The header is flushed on its own, so a file that cannot be written stops before any
    // declaration or data.
    if (!out.flush()) return;
    out.put(d.declarationPrefix);
    if (palette && !writePalette(d, out, doc.look.palette)) return;
    if (font && !writeFont(d, out, doc.look.font)) return;
    if (picture && !writePicture(d, out, doc)) return;
    // Sends whatever is still buffered, such as fontClose or pictureClose.
    out.flush();
}
