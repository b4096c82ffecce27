#pragma once
#include <cstdint>
#include <span>
#include <string>
#include "core/canvas.h"
#include "core/sauce_record.h"

// Per-page SAUCE bookkeeping, indexed by page 1..9; each thread has its own
// (a conversion's threads each load into page 1 of theirs).
extern thread_local SauceRecord pageSauce[kMaxPages + 1];
extern thread_local bool pageAddSauce[kMaxPages + 1];          // append a record when the page is saved
extern thread_local std::uint64_t pageDataSize[kMaxPages + 1];  // picture bytes of the file last loaded

// The record of the file highlighted in the file browser.
extern thread_local SauceRecord browserSauce;
extern thread_local bool browserSauceValid;

// Every page: the default record, "add sauce" from the settings, no data size;
// no browser record.
void resetSauce();

// Reads the record at the end of the open load file into record, sets
// pageDataSize of the current page and leaves the file at offset 0. True when
// the file ends with a record.
bool readSauce(SauceRecord& record);

// The file being loaded into the current page ends with a SAUCE record (read
// by readSauce) whose flags ask for bright backgrounds (iCE colours).
bool loadedSauceAsksIceColours();

// A text field of a record without the trailing spaces, zero and 255 bytes that pad it.
std::string sauceFieldText(std::span<const char> field);

// Title, author and group become spaces with the default author and group in front.
void defaultSauce(SauceRecord& record);

// The width in columns a record gives its picture (character and XBin
// types: TInfo1; binary text: twice the file type), 0 when it gives none.
int sauceColumns(const SauceRecord& record);

// A SAUCE record gives the width of a binary picture in half columns, in one
// byte: even widths of 2 to 510 columns.
inline bool binarySauceWidthFits(int columns) { return columns % 2 == 0 && columns >= 2 && columns <= 510; }

// Reads the last 128 bytes of the named file into browserSauce;
// browserSauceValid tells whether they are a record.
void probeSauce(const std::string& fileName);
