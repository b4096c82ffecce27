/*
 * Turns a pixel rectangle into kitty graphics commands. indexedPng builds a palette PNG when the
 * rectangle has at most 256 colours. deflatedRgb gives zlib-compressed 24-bit pixels, either as
 * the only form or as a rival for small rectangles. encodeKitty keeps the smaller result,
 * base64-encodes it and splits it into APC chunks. zlibOf, putChunk and putBigEndian build the
 * compressed stream and the PNG chunks with libdeflate's zlib compressor and CRC-32. The delete
 * functions each append one command.
 */
#include "pixels/kitty_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pixels {
namespace {

// A multiple of 4, so every chunk but the last ends on a whole four-digit base64 group.
constexpr std::size_t kChunk = 4096;  // base64 bytes in one APC string
constexpr int kDeflateLevel = 6;
// Up to this many pixels (128 by 128, for instance), both encodings are tried.
constexpr long kSmallPixels = 16384;

void appendBase64(const std::uint8_t* data, std::size_t size, std::string& out) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    // Each full 3-byte group becomes four 6-bit digits; bytes 0,0,0 give "AAAA".
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += kDigits[v >> 6 & 63];
        out += kDigits[v & 63];
    }
    // One byte left gives two digits and "=="; two bytes left give three digits and "=".
    if (i < size) {
        std::uint32_t v = std::uint32_t(data[i]) << 16;
        if (i + 1 < size) v |= std::uint32_t(data[i + 1]) << 8;
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < size ? kDigits[v >> 6 & 63] : '=';
        out += '=';
    }
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

std::vector<std::uint8_t> zlibOf(const std::vector<std::uint8_t>& raw) {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(kDeflateLevel));
    // A failed allocation gives an empty result, which callers take as no encoding.
    if (!compressor) return {};
    // Sized to libdeflate's bound, then shrunk to the bytes written; a return of 0 leaves it
    // empty.
    std::vector<std::uint8_t> packed(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
    packed.resize(libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), packed.data(), packed.size()));
    return packed;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The CRC-32 covers the type and the data, not the length, as PNG requires.
    putBigEndian(png, libdeflate_crc32(0, png.data() + start, png.size() - start));
}

// The rectangle as an indexed PNG, when it has at most 256 colours: four
// bits a pixel for up to 16, else eight. A line the same as the one above
// goes filtered "up" (all zeros), so a picture drawn at several terminal
// pixels a dot costs little more than at one; the others unfiltered, as
// palette indices compress best. Empty for more colours.
std::vector<std::uint8_t> indexedPng(const PixelRect& rect) {
    // colours is the palette in order of first appearance; indexOf maps each RGB value to its
    // palette index.
    std::vector<std::uint32_t> colours;
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    const auto width = static_cast<std::size_t>(rect.width);
    std::vector<std::uint8_t> indices(width * static_cast<std::size_t>(rect.height));
    std::uint32_t lastColour = 0;
    int lastIndex = -1;
    for (int y = 0; y < rect.height; ++y) {
        const std::uint32_t* row = rect.pixels + static_cast<std::size_t>(y) * rect.pitch;
        for (std::size_t x = 0; x < width; ++x) {
            // The top byte is ignored; only RGB decides the colour.
            const std::uint32_t rgb = row[x] & 0xFFFFFF;
            // The map is looked up only when the colour changes from the previous pixel, so a run
            // of one colour costs a single lookup.
            if (lastIndex < 0 || rgb != lastColour) {
                auto [at, added] = indexOf.try_emplace(rgb, static_cast<std::uint8_t>(colours.size()));
                if (added) {
                    // A 257th colour: no palette PNG.
                    if (colours.size() == 256) return {};
                    colours.push_back(rgb);
                }
                lastColour = rgb;
                lastIndex = at->second;
            }
            indices[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(lastIndex);
        }
    }
    // Up to 16 colours uses 4 bits a pixel, the first pixel in the high nibble, so a width of 5
    // takes 3 bytes.
    const bool nibbles = colours.size() <= 16;
    const std::size_t lineBytes = nibbles ? (width + 1) / 2 : width;
    std::vector<std::uint8_t> raw;
    raw.reserve((lineBytes + 1) * static_cast<std::size_t>(rect.height));
    std::vector<std::uint8_t> line(lineBytes), above;
    for (int y = 0; y < rect.height; ++y) {
        const std::uint8_t* index = &indices[static_cast<std::size_t>(y) * width];
        if (nibbles) {
            std::fill(line.begin(), line.end(), 0);
            for (std::size_t x = 0; x < width; ++x)
                line[x / 2] = static_cast<std::uint8_t>(line[x / 2] | index[x] << (x % 2 ? 0 : 4));
        } else {
            std::copy_n(index, width, line.begin());
        }
        // above starts empty, so the first line never matches and goes unfiltered. Filter 2 with
        // all-zero differences reproduces the line above.
        if (line == above) {
            raw.push_back(2);  // up: the same as the line above
            raw.insert(raw.end(), lineBytes, 0);
        } else {
            raw.push_back(0);
            raw.insert(raw.end(), line.begin(), line.end());
            // Only unfiltered lines update above; a filtered line equals it anyway.
            above = line;
        }
    }
    const std::vector<std::uint8_t> packed = zlibOf(raw);
    if (packed.empty()) return {};
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(rect.width));
    putBigEndian(header, static_cast<std::uint32_t>(rect.height));
    // Bit depth, colour type 3 (palette), then compression, filter and interlace methods, all 0.
    header.insert(header.end(), {static_cast<std::uint8_t>(nibbles ? 4 : 8), 3, 0, 0, 0});
    putChunk(png, "IHDR", header);
    std::vector<std::uint8_t> palette;
    for (const std::uint32_t rgb : colours)
        palette.insert(palette.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                       static_cast<std::uint8_t>(rgb)});
    putChunk(png, "PLTE", palette);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

// The rectangle as 24-bit pixels, deflated: for more colours than a palette holds.
std::vector<std::uint8_t> deflatedRgb(const PixelRect& rect) {
    // Three bytes a pixel, red first; the top byte of each pixel is dropped.
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 3);
    for (int y = 0; y < rect.height; ++y) {
        const std::uint32_t* row = rect.pixels + static_cast<std::size_t>(y) * rect.pitch;
        for (int x = 0; x < rect.width; ++x) {
            rgb.push_back(static_cast<std::uint8_t>(row[x] >> 16));
            rgb.push_back(static_cast<std::uint8_t>(row[x] >> 8));
            rgb.push_back(static_cast<std::uint8_t>(row[x]));
        }
    }
    return zlibOf(rgb);
}

}  // namespace

void encodeKitty(const PixelRect& rect, std::uint32_t id, std::string& out) {
    // An empty rectangle appends nothing.
    if (rect.width <= 0 || rect.height <= 0) return;
    std::vector<std::uint8_t> packed = indexedPng(rect);
    std::string format = "f=100";
    // A small picture (a typed character's cells) may come out smaller as
    // 24-bit pixels than as a PNG with its chunks: both are tried.
    const bool small = static_cast<long>(rect.width) * rect.height <= kSmallPixels;
    // A large picture with a PNG skips the 24-bit attempt.
    if (packed.empty() || small) {
        std::vector<std::uint8_t> rgb = deflatedRgb(rect);
        // The 24-bit form replaces the PNG when the PNG failed, or when the 24-bit form exists and
        // is strictly smaller.
        if (packed.empty() || (!rgb.empty() && rgb.size() < packed.size())) {
            packed = std::move(rgb);
            // Raw pixels compressed with o=z carry no size of their own, so s and v give it.
            format = "f=24,o=z,s=" + std::to_string(rect.width) + ",v=" + std::to_string(rect.height);
        }
    }
    if (packed.empty()) return;
    std::string data;
    appendBase64(packed.data(), packed.size(), data);
    // For 10000 base64 bytes the chunks hold 4096, 4096 and 1808 bytes; only the last has m=0.
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
        const bool more = at + kChunk < data.size();
        out += "\x1b_G";
        // Only the first chunk carries the keys: a=T sends and shows the image, q=2 suppresses
        // replies, and C=1 leaves the cursor where it is.
        if (at == 0) out += "a=T," + format + ",q=2,C=1,i=" + std::to_string(id) + ",";
        out += more ? "m=1;" : "m=0;";
        // append clamps the count at the string's end, so the last chunk takes what remains.
        out.append(data, at, kChunk);
        out += "\x1b\\";
    }
}

void deleteKittyImage(std::uint32_t id, std::string& out) {
    out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\";
}

// d=A deletes every image shown.
void deleteAllKittyImages(std::string& out) { out += "\x1b_Ga=d,d=A,q=2\x1b\\"; }

}  // namespace pixels
