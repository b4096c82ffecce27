#pragma once
#include <optional>
#include <string>
#include <vector>
#include "loading/tdf_reader.h"

// The block-letter fonts the program finds: the shipped ones (built in, file
// TESSARY.TDF), then the .TDF files of the fonts folders, each file's fonts
// in its order:
//   $XDG_DATA_HOME/tessary/fonts (without XDG_DATA_HOME: ~/.local/share/tessary/fonts),
//   share/tessary/fonts beside the program's own directory (an installed
//   program: PREFIX/bin/tessary finds PREFIX/share/tessary/fonts).

struct FoundFont {
    std::string file;    // the file's name ("TESSARY.TDF" for the built-in one)
    std::string path;    // where it was read; empty for the built-in file
    LetterFont font;
};

struct FontCatalogue {
    std::vector<FoundFont> fonts;
    std::vector<std::string> problems;   // files or fonts left out, and why
};

// The fonts folders, in the order they are searched.
std::vector<std::string> fontFolders();

// At most this many font files are read from each folder.
inline constexpr std::size_t kMaxFontFilesPerFolder = 500;

// Every font found (the built-in file first, then each folder's files by name).
FontCatalogue findFonts();

// The font a command line names: FILE[.TDF][:NAME] picks the file (its name
// without or with the extension, in any case, or a path to one) and in it
// the font called NAME (any case) or numbered NAME (from 1), else its first;
// a bare NAME that is no file is the first font of that name anywhere.
// Empty with a reason in why when there is none.
std::optional<FoundFont> chooseFont(const FontCatalogue& catalogue, const std::string& choice, std::string& why);
