#pragma once
#include <string>
#include <vector>

// Block letters from the command line, without a display:
//   tessary /LETTERS:FONT[.TDF][:NAME] /CONVERT:EXT [/STYLE:S] [/ATTR:HH] [/NOSAUCE] TEXT...
// sets the text (each TEXT a row of letters) in the font and writes it as a
// picture to standard output in the format EXT names (as /CONVERT does:
// ANS, UTF8, PNG, XB, BIN ...); /STYLE chooses an outline font's style
// (SINGLE, DOUBLE, ROUNDED, BLOCKS), /ATTR the colour of block and outline
// fonts (a hex attribute, 07 by default).
//   tessary /FONTS
// lists the fonts found (letters/font_catalogue.h), with the folders searched.

// True when the parameters ask for either (a "/LETTERS:" or "/FONTS" option).
bool isLettersCommandLine(const std::vector<std::string>& parameters);

// Runs it and ends the program: 0 done, 2 the picture could not be written,
// 3 a bad command line (no such font, no text, unknown option or format),
// 12 the settings block is missing or damaged.
[[noreturn]] void runLettersCommand(const std::vector<std::string>& parameters);

// The syntax help's lines for both.
const std::vector<std::string>& lettersSyntaxLines();
