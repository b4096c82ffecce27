/*
 * Lays out the SAUCE record byte for byte: packing to 1 drops all padding, the assert below pins
 * the size, and the defaulted equality compares every field.
 */
#pragma once
#include <cstdint>

// The 128-byte SAUCE metadata record at the end of a picture file.
#pragma pack(push, 1)
struct SauceRecord {
    char id[5] = {'S', 'A', 'U', 'C', 'E'};
    char version[2] = {'0', '0'};
    char title[35] = {};
    char author[20] = {};
    char group[20] = {};
    char date[8] = {};
    // createSettingsBlock sets this to the program's size plus the settings block, less this
    // record's 128 bytes.
    std::uint32_t fileSize = 0;
    std::uint8_t dataType = 0;
    std::uint8_t fileType = 0;
    std::uint16_t tInfo1 = 0;
    std::uint16_t tInfo2 = 0;
    std::uint16_t tInfo3 = 0;
    std::uint16_t tInfo4 = 0;
    std::uint8_t comments = 0;
    std::uint8_t flags = 0;
    char filler[22] = {};
    bool operator==(const SauceRecord&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(SauceRecord) == 128);
