#include "loading/sauce.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "core/settings_block.h"
#include "loading/load_handle.h"
#include "platform/dos.h"
#include "saving/save_format.h"

thread_local SauceRecord pageSauce[kMaxPages + 1];
thread_local bool pageAddSauce[kMaxPages + 1] = {};
thread_local std::uint64_t pageDataSize[kMaxPages + 1] = {};
thread_local SauceRecord browserSauce;
thread_local bool browserSauceValid = false;

namespace {

constexpr long kRecordSize = sizeof(SauceRecord);

bool hasSauceId(const SauceRecord& record) {
    return std::memcmp(record.id, "SAUCE", 5) == 0;
}

long fileSize(int handle) {
    const long length = platform::dos::size(handle);
    if (length < 0) loadFileError("cannot read the length of the file");
    return length;
}

void seekTo(int handle, long offset) {
    if (platform::dos::seek(handle, offset, platform::dos::FromStart) < 0)
        loadFileError("seek error");
}

}  // namespace

bool readSauce(SauceRecord& record) {
    std::uint64_t& dataSize = pageDataSize[currentPage];
    const long length = fileSize(loadHandle);
    dataSize = static_cast<std::uint64_t>(length);
    if (length <= kRecordSize) return false;

    seekTo(loadHandle, length - kRecordSize);
    const int got = platform::dos::read(loadHandle, &record, kRecordSize);
    if (got < 0) loadFileError("read error");
    const bool found = got == kRecordSize && hasSauceId(record);
    if (found) {
        dataSize = static_cast<std::uint64_t>(length - kRecordSize);
        // The comment block ("COMNT" and 64-byte lines) lies before the record.
        // A count that reaches past the start of the file is a damaged record:
        // its comment block is not taken off the picture data.
        const long commentBytes = record.comments > 0 ? record.comments * 64L + 5 : 0;
        if (commentBytes <= length - kRecordSize) dataSize -= static_cast<std::uint64_t>(commentBytes);
    }
    seekTo(loadHandle, 0);
    return found;
}

int sauceColumns(const SauceRecord& record) {
    if (!hasSauceId(record)) return 0;
    if (record.dataType == 1 || record.dataType == 6) return record.tInfo1;
    if (record.dataType == 5) return record.fileType * 2;
    return 0;
}

bool loadedSauceAsksIceColours() {
    const SauceRecord& record = pageSauce[currentPage];
    return pageDataSize[currentPage] < static_cast<std::uint64_t>(loadFileSize()) && hasSauceId(record) &&
           (record.flags & 1);
}

void defaultSauce(SauceRecord& record) {
    std::fill(std::begin(record.title), std::end(record.title), ' ');
    std::fill(std::begin(record.author), std::end(record.author), ' ');
    std::fill(std::begin(record.group), std::end(record.group), ' ');
    const std::string author = settings.defaultAuthor.str();
    const std::string group = settings.defaultGroup.str();
    std::copy_n(author.data(), std::min(author.size(), sizeof record.author), record.author);
    std::copy_n(group.data(), std::min(group.size(), sizeof record.group), record.group);
}

namespace {

struct SauceType {
    std::uint8_t dataType, fileType;
    std::uint16_t tInfo1, tInfo2;
    std::uint8_t flags;
};

SauceType sauceTypeOf(SaveFormat format, int pictureWidth) {
    // A count the 16-bit field cannot hold is left out (0).
    const auto field = [](int value) { return static_cast<std::uint16_t>(value <= 0xFFFF ? value : 0); };
    const std::uint16_t width = field(pictureWidth);
    const std::uint16_t rows = field(SaveRegion.rows);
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

void writeSauce(const Document& doc) {
    SauceRecord& record = pageSauce[currentPage];
    std::memcpy(record.id, "SAUCE", 5);
    std::memcpy(record.version, "00", 2);

    const platform::dos::Date today = platform::dos::today();
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", today.year, today.month, today.day);
    std::memcpy(record.date, date, sizeof record.date);

    record.fileSize = static_cast<std::uint32_t>(fileSize(saveHandle));
    // Everything from TInfo1 to the end of the filler starts as zero.
    std::memset(reinterpret_cast<char*>(&record) + offsetof(SauceRecord, tInfo1), 0,
                kRecordSize - offsetof(SauceRecord, tInfo1));
    const SauceType type = sauceTypeOf(saveFormat, doc.width);
    record.dataType = type.dataType;
    record.fileType = type.fileType;
    record.tInfo1 = type.tInfo1;
    record.tInfo2 = type.tInfo2;
    record.flags = type.flags;

    std::uint8_t bytes[1 + kRecordSize];
    bytes[0] = 26;
    std::memcpy(bytes + 1, &record, kRecordSize);
    writeSaveBytes(bytes, sizeof bytes);
}

std::string sauceFieldText(std::span<const char> field) {
    std::string text(field.begin(), field.end());
    const auto end = text.find_last_not_of(std::string(" \0\xFF", 3));
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

void probeSauce(const std::string& fileName) {
    browserSauceValid = false;
    const auto attributes = platform::dos::attributes(fileName);
    if (!attributes || !(*attributes & platform::dos::Archive)) return;
    const int handle = platform::dos::open(fileName, platform::dos::Access::Read);
    if (handle < 0) return;
    const long length = platform::dos::size(handle);
    if (length > kRecordSize && platform::dos::seek(handle, length - kRecordSize, platform::dos::FromStart) >= 0 &&
        platform::dos::read(handle, &browserSauce, kRecordSize) == kRecordSize) {
        browserSauceValid = hasSauceId(browserSauce);
    }
    platform::dos::close(handle);
}

void resetSauce() {
    for (int page = 1; page <= kMaxPages; ++page) {
        defaultSauce(pageSauce[page]);
        pageAddSauce[page] = settings.addSauceByDefault != 0;
        pageDataSize[page] = 0;
    }
    browserSauce = SauceRecord{};
    browserSauceValid = false;
}
