#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Small string, number, attribute and file-name helpers shared by the dialogs,
// readers and writers.

std::string numberText(std::int32_t n);           // decimal, no leading spaces
std::int32_t textNumber(std::string_view s);      // 0 unless s is a valid decimal number
std::string hexByte(std::uint8_t b);              // two upper-case hex digits
std::string repeatChar(char c, int n);            // n copies of c (none when n <= 0)
std::string fitText(std::string_view s, int n);   // cut or right-padded with spaces to n
std::string padLeft(std::string_view s, int n, char c);  // prefixed with c up to length n

// Case change of a-z and of the accented code page 437 pairs.
char upperChar(char c);
char lowerChar(char c);
std::string upperCase(std::string_view s);
std::string lowerCase(std::string_view s);

// Attributes. blinkMode is true while iCE colours are off: bit 7 then means
// blink and counts as foreground 16-31 rather than as a bright background.
int foregroundOf(std::uint8_t attr);
int foregroundColour(std::uint8_t attr, bool blinkMode);   // 0-15, or 16-31 for blinking
int backgroundColour(std::uint8_t attr, bool blinkMode);   // 0-7 with blinkMode, else 0-15
void setForeground(std::uint8_t& attr, int fg, bool blinkMode);
void setBackground(std::uint8_t& attr, int bg, bool blinkMode);

// "»": a name goes on beyond the room it is shown in; "«": a text starts
// before it.
inline constexpr std::uint8_t kCutMark = 175;
inline constexpr std::uint8_t kLeadMark = 174;

// A path shown in at most room cells: whole when it fits, else its end
// after kLeadMark. A line about a file keeps its reason in view this way.
std::string shortenedPath(std::string_view path, std::size_t room);
// A line of plain text fitted to room cells by shortening the path it holds
// (from the first word that starts with "/" up to the ": " before the reason,
// or to the end); the words before and after the path stay whole.
std::string fitPathLine(std::string_view text, std::size_t room);

// File names. "\" and "/" both separate directories.
bool fileExists(std::string_view path);           // attributes readable and archive set
std::string fileNamePart(std::string_view path);  // after the last separator
std::string directoryPart(std::string_view path); // up to and including the last separator
// The file name's extension, upper-cased ("ANS"); empty without one.
std::string extensionKey(std::string_view path);
// A command-line argument that starts with "/" but is no option is a path
// when it names something that exists or holds another "/":
// "/home/me/art/LOGO.ANS".
bool slashPath(const std::string& parameter);
std::string baseName(std::string_view path);      // file name without its first "." onwards
// name with its extension (after its last ".") replaced by extension, or
// extension added when it has none: in lower case when name's own extension
// (or name itself, without one) has lower-case letters and no capitals, else
// as given ("Ärger.ans", "PNG": "Ärger.png"; "LOGO.ANS": "LOGO.PNG").
std::string withExtension(std::string_view name, std::string_view extension);
