/*
 * Finds, reads and fills SAUCE records, the fixed-size block at the end of a file. readSauce works
 * on a load's open handle through the throwing helpers and rewinds the file for the format reader.
 * probeSauce opens a named file itself and answers nothing on any failure instead of throwing. The
 * remaining functions interpret or fill a record already in memory.
 */
#include "loading/sauce.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "core/settings_block.h"
#include "loading/load_context.h"
#include "loading/load_handle.h"
#include "platform/dos.h"

namespace {

constexpr long kRecordSize = sizeof(SauceRecord);

bool hasSauceId(const SauceRecord& record) {
    return std::memcmp(record.id, "SAUCE", 5) == 0;
}

}  // namespace

bool readSauce(const LoadContext& load, SauceRecord& record, std::uint64_t& dataSize) {
    const long length = loadFileSize(load);
    dataSize = static_cast<std::uint64_t>(length);
    // A file no longer than one record cannot hold both a record and picture data, so dataSize
    // stays the whole length.
    if (length <= kRecordSize) return false;

    seekLoadFile(load, length - kRecordSize);
    // A short read leaves found false; only a negative answer throws.
    const int got = platform::dos::read(load.handle, &record, kRecordSize);
    if (got < 0) loadFileError("read error");
    const bool found = got == kRecordSize && hasSauceId(record);
    if (found) {
        dataSize = static_cast<std::uint64_t>(length - kRecordSize);
        // The comment block ("COMNT" and 64-byte lines) lies before the record.
        // A count that reaches past the start of the file is a damaged record:
        // its comment block is not taken off the picture data.
        const long commentBytes = record.comments > 0 ? record.comments * 64L + 5 : 0;
        // For example, a 1000-byte file whose 128-byte record counts 2 comment lines gives 1000 -
        // 128 - 133 = 739 picture bytes.
        if (commentBytes <= length - kRecordSize) dataSize -= static_cast<std::uint64_t>(commentBytes);
    }
    // This rewinds the file so the format reader starts at the picture's first byte whether or not
    // a record was found.
    seekLoadFile(load, 0);
    return found;
}

int sauceColumns(const SauceRecord& record) {
    if (!hasSauceId(record)) return 0;
    if (record.dataType == 1 || record.dataType == 6) return record.tInfo1;
    // Binary text stores the width in half columns, so a fileType of 80 gives 160 columns.
    if (record.dataType == 5) return record.fileType * 2;
    return 0;
}

bool loadedSauceAsksIceColours(const LoadContext& load, const PageFileInfo& file) {
    const SauceRecord& record = file.sauce;
    // A dataSize below the file's length shows that readSauce found a record in this very file;
    // the id is checked as well, and flag bit 1 asks for iCE colours.
    return file.dataSize < static_cast<std::uint64_t>(loadFileSize(load)) && hasSauceId(record) &&
           (record.flags & 1);
}

void defaultSauce(SauceRecord& record) {
    std::fill(std::begin(record.title), std::end(record.title), ' ');
    std::fill(std::begin(record.author), std::end(record.author), ' ');
    std::fill(std::begin(record.group), std::end(record.group), ' ');
    const std::string author = settings.defaultAuthor.str();
    const std::string group = settings.defaultGroup.str();
    // The default author and group are cut to the field's size, and any room left stays as spaces.
    std::copy_n(author.data(), std::min(author.size(), sizeof record.author), record.author);
    std::copy_n(group.data(), std::min(group.size(), sizeof record.group), record.group);
}

std::string sauceFieldText(std::span<const char> field) {
    std::string text(field.begin(), field.end());
    // The explicit length of 3 keeps the zero byte in the set of padding characters; without it
    // the string would end at that byte.
    const auto end = text.find_last_not_of(std::string(" \0\xFF", 3));
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::optional<SauceRecord> probeSauce(const std::string& fileName) {
    const auto attributes = platform::dos::attributes(fileName);
    // Only an existing file with the archive attribute is opened.
    if (!attributes || !(*attributes & platform::dos::Archive)) return std::nullopt;
    const int handle = platform::dos::open(fileName, platform::dos::Access::Read);
    if (handle < 0) return std::nullopt;
    std::optional<SauceRecord> found;
    SauceRecord record{};
    const long length = platform::dos::size(handle);
    // Each step must succeed before the next; any failure leaves found empty, and the handle is
    // still closed below.
    if (length > kRecordSize && platform::dos::seek(handle, length - kRecordSize, platform::dos::FromStart) >= 0 &&
        platform::dos::read(handle, &record, kRecordSize) == kRecordSize && hasSauceId(record))
        found = record;
    platform::dos::close(handle);
    return found;
}
