#include "saving/sauce_writer.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "core/canvas.h"
#include "loading/load_handle.h"
#include "loading/sauce.h"
#include "platform/dos.h"
#include "saving/save_context.h"

namespace {

constexpr long kRecordSize = sizeof(SauceRecord);

struct SauceType {
    std::uint8_t dataType, fileType;
    std::uint16_t tInfo1, tInfo2;
    std::uint8_t flags;
};

// The font a character or binary picture is shown in, when its record names none.
constexpr char kStandardFontName[] = "IBM VGA";
// Flags bits 1-4: letter spacing and aspect ratio, kept as the record had them.
constexpr std::uint8_t kSpacingAndAspect = 0x1E;

SauceType sauceTypeOf(const SaveChoice& choice, int pictureWidth) {
    // A count the 16-bit field cannot hold is left out (0).
    const auto field = [](int value) { return static_cast<std::uint16_t>(value <= 0xFFFF ? value : 0); };
    const std::uint16_t width = field(pictureWidth);
    const std::uint16_t rows = field(choice.region.rows);
    const SaveFormat format = choice.format;
    switch (format) {
        case SaveFormat::Ansi: return {1, 1, width, rows, 1};
        case SaveFormat::Ascii: return {1, 0, width, rows, 1};
        case SaveFormat::Binary: return {5, static_cast<std::uint8_t>(binarySauceWidthFits(pictureWidth) ? pictureWidth / 2 : 0), 0, 0, 0};
        case SaveFormat::PcBoard: return {1, 4, width, rows, 1};
        case SaveFormat::Xbin: return {6, 0, 0, 0, 0};
        default:
            if (isSourceFormat(format)) return {1, 7, 0, 0, 1};
            return {0, 0, 0, 0, 0};  // ArtWorx, pipe codes
    }
}

}  // namespace

void writeSauce(SaveContext& save, Document& doc) {
    SauceRecord& record = doc.file.sauce;
    std::memcpy(record.id, "SAUCE", 5);
    std::memcpy(record.version, "00", 2);

    const platform::dos::Date today = platform::dos::today();
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", today.year, today.month, today.day);
    std::memcpy(record.date, date, sizeof record.date);

    const SauceRecord kept = record;
    record.fileSize = static_cast<std::uint32_t>(openFileSize(save.handle));
    // Everything from TInfo1 to the end of the filler starts as zero.
    std::memset(reinterpret_cast<char*>(&record) + offsetof(SauceRecord, tInfo1), 0,
                kRecordSize - offsetof(SauceRecord, tInfo1));
    const SauceType type = sauceTypeOf(save.choice, writtenColumns(save.choice, doc));
    record.dataType = type.dataType;
    record.fileType = type.fileType;
    record.tInfo1 = type.tInfo1;
    record.tInfo2 = type.tInfo2;
    // A character or binary picture: the iCE flag follows the page's mode;
    // its letter spacing, aspect ratio and font name stay as the record had
    // them (the font named when it named none).
    record.flags = type.flags;
    const bool sourceCode = type.dataType == 1 && type.fileType == 7;
    if ((type.dataType == 1 || type.dataType == 5) && !sourceCode) {
        record.flags = static_cast<std::uint8_t>((save.choice.iceColours ? 1 : 0) | (kept.flags & kSpacingAndAspect));
        if (sauceFieldText(kept.filler).empty())
            std::memcpy(record.filler, kStandardFontName, sizeof kStandardFontName - 1);
        else
            std::memcpy(record.filler, kept.filler, sizeof record.filler);
    }

    std::uint8_t bytes[1 + kRecordSize];
    bytes[0] = 26;
    std::memcpy(bytes + 1, &record, kRecordSize);
    writeSaveBytes(save, bytes, sizeof bytes);
}

bool sauceStatesWidth(SaveFormat format, int columns) {
    switch (format) {
        case SaveFormat::Ansi: case SaveFormat::Ascii: case SaveFormat::PcBoard:
            return columns >= 1 && columns <= 0xFFFF;
        case SaveFormat::Binary: return binarySauceWidthFits(columns);
        default: return false;
    }
}
