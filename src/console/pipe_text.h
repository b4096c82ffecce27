#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "platform/cell.h"

// Colour-coded text output straight into the text screen. Texts carry their
// colours as pipe codes: "|07" .. "|15" foreground, "|16" .. "|31" and "|B0"
// .. "|B9" background (and bit 7), "|A" plus a byte the whole attribute, "||"
// a bar. Screen positions are 1-based: column x 1-80, row y from 1.

inline constexpr int kMaxPipeCells = 127;

std::vector<Cell> pipeToCells(std::string_view text);  // at most 127 Cells
// Text that shows as itself inside a pipe-code text (a file name, a system
// message): its bars doubled.
std::string pipeLiteral(std::string_view text);
void writePipe(std::string_view text, int x, int y, bool placeCursor);
// As writePipe, cut at column 80, then blanks the rest of row y (attribute 7).
void writePrompt(std::string_view text, int x, int y, bool placeCursor);
// Plain text in one attribute, cut to 80 characters.
void writeAt(int x, int y, std::uint8_t attr, std::string_view text);

void showCursor(bool on);                            // shape 5-6, or hidden
void setCursorShape(std::uint8_t start, std::uint8_t end);
void placeCursor(int x, int y);                      // hardware cursor to (x, y)
