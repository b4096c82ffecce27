/*
 * Builds the catalogue of block-letter fonts: the built-in file is read first, then each font
 * folder's .TDF files in sorted path order, and every font and every refusal goes through addFile
 * into one FontCatalogue. chooseFont then resolves a command-line FILE[:NAME] against that
 * catalogue. When no catalogued file matches and the choice contains '/', it reads that path
 * directly. Any failure is reported as text through its why argument.
 */
#include "letters/font_catalogue.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include "console/text_helpers.h"
#include "letters/shipped_fonts.h"

namespace {

namespace fs = std::filesystem;

// Problems are prefixed with the file's name, and refused letters also with the font's name, so
// one list can report every file; the fonts are moved out of tdf, which is taken by value.
void addFile(FontCatalogue& catalogue, const std::string& file, const std::string& path, TdfFile tdf) {
    for (const std::string& refusal : tdf.refusals) catalogue.problems.push_back(file + ": " + refusal);
    for (LetterFont& font : tdf.fonts) {
        for (const std::string& refusal : font.refusedGlyphs)
            catalogue.problems.push_back(file + " " + font.name + ": letter " + refusal);
        catalogue.fonts.push_back({file, path, std::move(font)});
    }
}

// An entry whose type cannot be read counts as no font file; the extension test ignores case, so
// .tdf and .Tdf pass too.
bool isFontFile(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.is_regular_file(error) && upperCase(entry.path().extension().string()) == ".TDF";
}

// Drops a trailing .TDF in any case, so "FIRE.tdf" and "FIRE" compare equal in chooseFont.
std::string withoutExtension(const std::string& name) {
    return upperCase(name).ends_with(".TDF") ? name.substr(0, name.size() - 4) : name;
}

bool sameName(const std::string& a, const std::string& b) { return upperCase(a) == upperCase(b); }

}  // namespace

std::vector<std::string> fontFolders() {
    std::vector<std::string> folders;
    const char* data = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME is used only when it is an absolute path; otherwise HOME gives the fallback,
    // and with neither set no user folder is added.
    if (data && *data == '/')
        folders.push_back((fs::path(data) / "tessary" / "fonts").string());
    else if (const char* home = std::getenv("HOME"); home && *home)
        folders.push_back((fs::path(home) / ".local" / "share" / "tessary" / "fonts").string());
    std::error_code error;
    // For a program at /usr/bin/tessary this adds /usr/share/tessary/fonts; when the link cannot
    // be read only the user folder is searched.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error && program.has_parent_path())
        folders.push_back((program.parent_path().parent_path() / "share" / "tessary" / "fonts").string());
    return folders;
}

FontCatalogue findFonts() {
    FontCatalogue catalogue;
    const std::vector<std::uint8_t> shipped = shippedFontFile();
    addFile(catalogue, std::string(kShippedFontFile), "", readTdf(shipped));
    for (const std::string& folder : fontFolders()) {
        std::error_code error;
        std::vector<fs::path> files;
        // An error opening or stepping the directory ends that folder quietly, so a missing folder
        // adds nothing.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (isFontFile(*it)) files.push_back(it->path());
            // The cap counts font files kept, not entries looked at, and it applies before
            // sorting, so which files are kept depends on the directory's own order.
            if (files.size() >= kMaxFontFilesPerFolder) break;
        }
        // Sorting makes the order independent of the directory's order, which keeps numbered
        // choices stable between runs.
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files)
            addFile(catalogue, path.filename().string(), path.string(), readTdfFile(path.string()));
    }
    return catalogue;
}

std::optional<FoundFont> chooseFont(const FontCatalogue& catalogue, const std::string& choice, std::string& why) {
    // FILE[:NAME]; a path may hold no ':' of its own.
    const std::size_t colon = choice.rfind(':');
    const std::string file = colon == std::string::npos ? choice : choice.substr(0, colon);
    const std::string name = colon == std::string::npos ? std::string() : choice.substr(colon + 1);
    std::vector<FoundFont> inFile;
    for (const FoundFont& found : catalogue.fonts)
        if (sameName(withoutExtension(found.file), withoutExtension(file))) inFile.push_back(found);
    // Only a choice containing '/' is read as a path, which lets a file outside every folder be
    // used.
    if (inFile.empty() && file.find('/') != std::string::npos) {
        FontCatalogue own;
        addFile(own, fs::path(file).filename().string(), file, readTdfFile(file));
        inFile = own.fonts;
        if (inFile.empty()) {
            why = own.problems.empty() ? file + ": no fonts" : own.problems.front();
            return std::nullopt;
        }
    }
    // For example "TESSFIRE" matches no file name, so the first font called that in catalogue
    // order is returned.
    if (inFile.empty()) {
        // No such file: a font of that name.
        for (const FoundFont& found : catalogue.fonts)
            if (sameName(found.font.name, file)) return found;
        why = "no font file or font " + file + " (tessary /FONTS lists them)";
        return std::nullopt;
    }
    if (name.empty()) return inFile.front();
    for (const FoundFont& found : inFile)
        if (sameName(found.font.name, name)) return found;
    // A name that matches no font is tried as a number from 1: with three fonts, 2 picks
    // inFile[1], while 0 or 4 fall through to the error.
    const std::int32_t number = textNumber(name);
    if (number >= 1 && static_cast<std::size_t>(number) <= inFile.size()) return inFile[static_cast<std::size_t>(number - 1)];
    why = inFile.front().file + " holds no font " + name;
    return std::nullopt;
}
