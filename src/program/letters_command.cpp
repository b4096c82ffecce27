/*
 * Sets command-line text in block letters without a display and writes the picture to standard
 * output, or lists the fonts found. The parameters are split into options and text rows. The
 * chosen font sets the rows into cells, and those cells fill a fresh document. That document is
 * written by the ordinary format writers into a private temporary directory, and the file is
 * copied to standard output. Every path ends the process with one of the exit codes below,
 * including command-line errors through badLine.
 */
#include "program/letters_command.h"
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/document.h"
#include "core/settings_block.h"
#include "letters/font_catalogue.h"
#include "letters/letter_setting.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/standard_data.h"
#include "program/batch_convert.h"
#include "program/reset_all.h"

namespace {

namespace fs = std::filesystem;

// Exit codes: 0 written, 2 the picture could not be produced or copied, 3 a bad command line.
constexpr int kWritten = 0, kNotWritten = 2, kBadLine = 3;

// Drops the leading "/" or "-" and upper-cases the rest, so "-letters:x" gives "LETTERS:X".
std::string optionName(const std::string& parameter) { return upperCase(std::string_view(parameter).substr(1)); }

// "/" also starts absolute paths (slashPath); the font may be one ("/LETTERS:/home/me/fonts/X.TDF").
bool isOption(const std::string& parameter) {
    if (parameter.size() < 2) return false;
    if (parameter[0] == '-') return true;
    if (parameter[0] != '/') return false;
    // find(':') is an index into the whole parameter, so as a length from position 1 it takes up
    // to and including the colon. For "/LETTERS:/home/x" the colon is at 8, giving "LETTERS:".
    // Without a colon, the whole rest is taken.
    const std::string head = upperCase(parameter.substr(1, parameter.find(':')));
    if (head == "LETTERS:" || head == "CONVERT:") return true;
    // Any other parameter starting with "/" is an option unless it reads as a path; that way a
    // path can be given as text.
    return !slashPath(parameter);
}

// Prints the problem and then the syntax help on standard error, and exits with code 3.
[[noreturn]] void badLine(const std::string& problem) {
    std::fprintf(stderr, "tessary: %s\n", platform::cp437::visibleText(problem).c_str());
    for (const std::string& line : lettersSyntaxLines()) std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(kBadLine);
}

void listFonts() {
    const FontCatalogue catalogue = findFonts();
    std::printf("%-14s %-12s %-8s %s\n", "file", "font", "type", "letters");
    for (const FoundFont& found : catalogue.fonts) {
        int letters = 0;
        // Only glyph slots that hold a glyph are counted.
        for (const auto& glyph : found.font.glyphs) letters += glyph ? 1 : 0;
        std::printf("%-14s %-12s %-8s %d, %d lines high%s\n", platform::cp437::visibleText(found.file).c_str(),
                    platform::cp437::visibleText(found.font.name).c_str(), letterFontTypeName(found.font.type),
                    letters, found.font.height(), found.path.empty() ? " (built in)" : "");
    }
    std::printf("Fonts folders:\n");
    for (const std::string& folder : fontFolders())
        std::printf("  %s\n", platform::cp437::visibleText(folder).c_str());
    for (const std::string& problem : catalogue.problems)
        std::fprintf(stderr, "tessary: %s\n", platform::cp437::visibleText(problem).c_str());
}

// The text's UTF-8 as code page 437; characters it has no code for are left out.
std::string cp437Text(const std::string& utf8) {
    std::string text;
    std::size_t at = 0;
    // nextCodePoint moves at forward. Code points with no code page 437 equivalent produce nothing
    // and are dropped.
    while (at < utf8.size())
        if (const auto code = platform::cp437::fromUnicode(platform::cp437::nextCodePoint(utf8, at)))
            text.push_back(static_cast<char>(*code));
    return text;
}

std::optional<OutlineStyle> styleNamed(const std::string& name) {
    const std::string key = upperCase(name);
    if (key == "SINGLE") return OutlineStyle::Single;
    if (key == "DOUBLE") return OutlineStyle::Double;
    if (key == "ROUNDED") return OutlineStyle::Rounded;
    if (key == "BLOCKS") return OutlineStyle::Blocks;
    return std::nullopt;
}

// Copies the file to standard output.
bool copyToOutput(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char buffer[65536];
    // The last read sets the fail state but may still have read a partial chunk, so gcount is
    // written before the loop ends.
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (got && std::fwrite(buffer, 1, got, stdout) != got) return false;
    }
    // bad() tells a real read error from the normal end of the file; the flush makes write errors
    // show up before the exit.
    return !in.bad() && std::fflush(stdout) == 0;
}

}  // namespace

// A single matching parameter anywhere is enough: either exactly "/FONTS" or one starting with
// "/LETTERS:".
bool isLettersCommandLine(const std::vector<std::string>& parameters) {
    return std::any_of(parameters.begin(), parameters.end(), [](const std::string& p) {
        return isOption(p) && (optionName(p).starts_with("LETTERS:") || optionName(p) == "FONTS");
    });
}

const std::vector<std::string>& lettersSyntaxLines() {
    static const std::vector<std::string> lines = {
        "Syntax TESSARY.EXE /LETTERS:FONT[:NAME] /CONVERT:EXT [/STYLE:S] [/ATTR:HH] [/NOSAUCE] TEXT...",
        " /LETTERS:FONT . Set TEXT (each a row) in block letters, the picture to standard output",
        " /STYLE:S ...... Outline fonts' style: SINGLE, DOUBLE, ROUNDED or BLOCKS",
        " /ATTR:HH ...... Block and outline fonts' colour, a hex attribute (07)",
        " /FONTS ........ List the block-letter fonts found",
    };
    return lines;
}

void runLettersCommand(const std::vector<std::string>& parameters) {
    platform::dos::takeNamesAsGiven(true);
    // Exits with code 12 if the settings block cannot be read.
    startWithoutDisplay();
    std::string fontChoice, extension;
    std::vector<std::string> rows;
    OutlineStyle style = OutlineStyle::Single;
    std::uint8_t attr = 7;
    bool noSauce = false, list = false;
    for (const std::string& parameter : parameters) {
        if (!isOption(parameter)) {
            // Parameters that are not options become rows, in the order given.
            rows.push_back(cp437Text(parameter));
            continue;
        }
        const std::string name = optionName(parameter);
        // This is the text after the first colon. With no colon, npos + 1 wraps to 0 and the whole
        // parameter is taken. For "/LETTERS:X.TDF:NAME" the value is "X.TDF:NAME", which
        // chooseFont receives in full.
        const std::string value = parameter.substr(std::min(parameter.size(), parameter.find(':') + 1));
        if (name.starts_with("LETTERS:")) fontChoice = value;
        else if (name.starts_with("CONVERT:")) extension = value;
        else if (name == "FONTS") list = true;
        else if (name == "NOSAUCE") noSauce = true;
        else if (name.starts_with("STYLE:")) {
            const auto chosen = styleNamed(value);
            if (!chosen) badLine("no outline style " + value);
            style = *chosen;
        } else if (name.starts_with("ATTR:")) {
            char* end = nullptr;
            const long value16 = std::strtol(value.c_str(), &end, 16);
            // The whole value must be hex in the range 0 to 255. "1F" gives 31, while "1G" fails
            // because end stops at G.
            if (value.empty() || *end || value16 < 0 || value16 > 255) badLine("no attribute " + value);
            attr = static_cast<std::uint8_t>(value16);
        } else {
            badLine("unknown option " + parameter);
        }
    }
    // /FONTS lists fonts only when no font is chosen. Combined with /LETTERS, it is ignored.
    if (list && fontChoice.empty()) {
        listFonts();
        std::exit(kWritten);
    }
    if (extension.empty()) badLine("/LETTERS needs /CONVERT:EXT, the format to write");
    if (rows.empty()) badLine("no text to set");
    std::string why;
    const FontCatalogue catalogue = findFonts();
    const std::optional<FoundFont> found = chooseFont(catalogue, fontChoice, why);
    if (!found) badLine(why);

    std::string text;
    // The rows are joined with newlines: "AB" and "CD" give "AB\nCD".
    for (const std::string& row : rows) text += (text.empty() ? "" : "\n") + row;
    const SetLetters set = setText(found->font, text, attr, style);
    // A width of 0 means no letter of the text could be set.
    if (set.width == 0) badLine("the font has none of the text's letters");

    Document doc;
    std::copy_n(paletteTable, sizeof doc.look.palette, doc.look.palette);
    std::copy_n(fontTable, sizeof doc.look.font, doc.look.font);
    // After the standard tables are copied, the 48 bytes from character 7 onwards (three glyphs of
    // 16 bytes each) are taken from the 8x16 VGA font.
    std::copy_n(vgaFont8x16 + 7 * 16, 3 * 16, doc.look.font + 7 * 16);
    doc.allocateGrowing(set.width, set.height);
    for (int row = 0; row < set.height; ++row)
        for (int column = 0; column < set.width; ++column)
            if (const SetCell& cell = set.at(column, row); cell.drawn) doc.cell(column + 1, row + 1) = cell.cell;
    doc.file.picture = {set.width, set.height};

    // Written beside a private name, then copied out: the writers write files.
    std::string directory = (fs::temp_directory_path() / "tessary-letters-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the string's own buffer is passed.
    if (!::mkdtemp(directory.data())) {
        std::fprintf(stderr, "tessary: cannot make a temporary directory\n");
        std::exit(kNotWritten);
    }
    const std::string path = directory + "/letters." + lowerCase(extension);
    const std::string failure = writeConvertedPicture(extension, path, set.height, noSauce, doc);
    // An unknown format counts as a command-line error (code 3), but only after the directory is
    // removed.
    if (failure.starts_with("no format writes")) {
        fs::remove_all(directory);
        badLine(failure);
    }
    // Nothing is copied once writing has failed.
    const bool copied = failure.empty() && copyToOutput(path);
    std::error_code error;
    // The error_code form keeps a failed removal from throwing; the directory goes before the
    // exit, whatever the outcome.
    fs::remove_all(directory, error);
    if (!failure.empty()) std::fprintf(stderr, "tessary: %s\n", failure.c_str());
    else if (!copied) std::fprintf(stderr, "tessary: cannot write the picture to standard output\n");
    std::exit(failure.empty() && copied ? kWritten : kNotWritten);
}
