#include "pixels/kitty_encoder.h"

#include <zlib.h>

#include <vector>

namespace pixels {
namespace {

constexpr std::size_t kChunk = 4096;  // base64 bytes in one APC string

void appendBase64(const std::uint8_t* data, std::size_t size, std::string& out) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += kDigits[v >> 6 & 63];
        out += kDigits[v & 63];
    }
    if (i < size) {
        std::uint32_t v = std::uint32_t(data[i]) << 16;
        if (i + 1 < size) v |= std::uint32_t(data[i + 1]) << 8;
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < size ? kDigits[v >> 6 & 63] : '=';
        out += '=';
    }
}

}  // namespace

void encodeKitty(const PixelRect& rect, std::uint32_t id, std::string& out) {
    if (rect.width <= 0 || rect.height <= 0) return;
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
    uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return;
    std::string data;
    appendBase64(packed.data(), packedSize, data);
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
        const bool more = at + kChunk < data.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=24,o=z,q=2,C=1,s=" + std::to_string(rect.width) + ",v=" + std::to_string(rect.height) +
                   ",i=" + std::to_string(id) + ",";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, kChunk);
        out += "\x1b\\";
    }
}

void deleteKittyImage(std::uint32_t id, std::string& out) {
    out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\";
}

void deleteAllKittyImages(std::string& out) { out += "\x1b_Ga=d,d=A,q=2\x1b\\"; }

}  // namespace pixels
