#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include "core/page_file.h"
#include "core/sauce_record.h"

struct LoadContext;

// Reads the record at the end of the load's open file into record, sets
// dataSize to the file's picture bytes and leaves the file at offset 0. True
// when the file ends with a record.
bool readSauce(const LoadContext& load, SauceRecord& record, std::uint64_t& dataSize);

// The file being loaded into the page whose file this is ends with a SAUCE
// record (read by readSauce) whose flags ask for bright backgrounds (iCE colours).
bool loadedSauceAsksIceColours(const LoadContext& load, const PageFileInfo& file);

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

// The record in the last 128 bytes of the named file, if they are one (the
// file browser's panel, a conversion's look at a file before it reads it).
std::optional<SauceRecord> probeSauce(const std::string& fileName);
