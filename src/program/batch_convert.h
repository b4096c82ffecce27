#pragma once
#include <string>
#include <vector>
#include "core/document.h"

// Conversion from the command line, without a display:
//   tessary /CONVERT:EXT [/OUT:DIR] [/FORCE] [/80|/160] [/8DOT] FILE...
// Every file is read by the editor's readers (whole, however tall) and
// written in the format that EXT names: PNG (the picture as the VGA shows
// it), UTF8 (ANSI for UTF-8 terminals, NAME.utf8.ans), XB (XBin), or any
// extension the settings give a save format, written by that format's writer
// with the settings' SAUCE and end-of-file options (source-code extensions
// write the image). The output goes beside each file or into DIR; an input is
// never overwritten and an existing output is kept unless /FORCE is given.
// One line per failure on standard error; on a terminal, a progress bar.
// Files are shared among one thread per processor the process may use
// (conversion_processors.h), each with its own document. Each output takes
// its name in one step when complete; the batch's outputs are synced to the
// disk together at its end, before the run ends.

// Exit codes of a conversion run.
inline constexpr int kConvertedAll = 0;      // every file converted (or its output kept)
inline constexpr int kSomeFailed = 2;        // one or more files failed; the others were converted
inline constexpr int kBadCommandLine = 3;    // unknown option or format, no file, DIR unusable

// True when the parameters ask for a conversion (a "/CONVERT:" or "-CONVERT:"
// option, in any case).
bool isConversionCommandLine(const std::vector<std::string>& parameters);

// Runs the conversion and ends the program with one of the codes above, or
// 12 when the settings block is missing or damaged.
[[noreturn]] void runConversion(const std::vector<std::string>& parameters);

// The syntax help's lines for the conversion.
const std::vector<std::string>& conversionSyntaxLines();

// One picture file read and written as a conversion does it, for whoever keeps
// pictures without a display (the session server). A read starts from the
// settings' palette and font; its SAUCE record goes to the document's
// file, and a write appends that record as a save does.
struct PictureFileShape {
    int rows = 0;                    // the picture's lines as the file gave them
    bool brightBackgrounds = false;
};
// Reads path into doc (a growing document as tall as the picture). Empty on
// success, else why not.
std::string readPictureFile(const std::string& path, Document& doc, PictureFileShape& shape);
// True when a picture can be written under path's extension (a save format's,
// or XB); why not in reason.
bool picturesWriteTo(const std::string& path, std::string& reason);
// What the format a picture is written in under path's extension holds
// besides its cells: its palette, its font (XBin, ArtWorx, the complete
// source formats), and the format's name as the extension gives it.
struct FormatHolds {
    bool palette = false;
    bool font = false;
    std::string name;
};
FormatHolds formatHolds(const std::string& path);
// Writes doc's first rows lines (and its whole width) to path in the format
// its extension names, through a synced replacement of the file. doc is left
// as it was. Empty on success, else why not.
std::string writePictureFile(const std::string& path, int rows, bool brightBackgrounds, Document& doc);

// Writes doc's first rows lines (at its whole width) to path in the format
// the conversion's EXT names (PNG, UTF8, XB or a save format's extension),
// with a SAUCE record where the settings add one and noSauce is false. doc
// is left as it was. Empty on success, else why not.
std::string writeConvertedPicture(const std::string& extension, const std::string& path, int rows, bool noSauce,
                                  Document& doc);
