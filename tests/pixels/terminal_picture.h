/*
 * Keeps a pixel grid of columns times cellWidth by rows times cellHeight, and changes it from the
 * bytes given to feed. feed scans for ESC sequences: DCS strings go to the Sixel decoder, APC
 * strings to the kitty reader, and CSI sequences move the cursor or clear the grid. Each decoded
 * picture becomes a Picture and is painted with its top-left corner at the cursor cell. Kitty
 * chunks build up in the private kitty fields across feed calls until a chunk without m=1 ends the
 * image.
 */
#pragma once
// What a graphics terminal shows, for the tests: a grid of cells of a given
// pixel size that takes cursor positioning, screen clears, Sixel pictures
// (decoded here, pixels not drawn left as they were) and kitty pictures
// (base64; an indexed PNG, or 24-bit RGB deflated) at the cursor, as pixels.
#include <spng.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace test_pixels {

// The alpha byte is set, so no decoded pixel can equal this value, because each decoded pixel
// holds only 24 bits of red, green and blue.
inline constexpr std::uint32_t kCleared = 0xFF000000;  // never drawn since the last clear

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // kCleared where the picture draws nothing
};

// A Sixel DCS string (from ESC P to ESC \) as its pixels; colours from
// percentages as a terminal turns them into 8-bit levels.
inline Picture decodeSixel(std::string_view dcs) {
    Picture p;
    std::size_t at = dcs.find('q');
    // Without the q that opens the Sixel data, the picture stays at 0 by 0, so painting it draws
    // nothing.
    if (at == std::string_view::npos) return p;
    ++at;
    // Reads decimal digits at the current position; when there are no digits it returns 0, so "#;"
    // reads register 0.
    auto number = [&] {
        int v = 0;
        while (at < dcs.size() && dcs[at] >= '0' && dcs[at] <= '9') v = v * 10 + (dcs[at++] - '0');
        return v;
    };
    auto numbers = [&] {
        std::vector<int> v{number()};
        while (at < dcs.size() && dcs[at] == ';') {
            ++at;
            v.push_back(number());
        }
        return v;
    };
    std::map<int, std::uint32_t> registers;
    int colour = 0, x = 0, band = 0;
    // Each Sixel character covers 6 vertical pixels, and bit b is row band*6+b; count repeats it
    // to the right. An undefined register reads as 0 through the map's operator[]. Before any
    // raster attributes the width is 0, so every pixel is dropped.
    auto paint = [&](int bits, int count) {
        for (int i = 0; i < count; ++i, ++x)
            for (int b = 0; b < 6; ++b) {
                if (!(bits & 1 << b)) continue;
                const int y = band * 6 + b;
                if (x >= p.width || y >= p.height) continue;  // beyond the declared size
                p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] =
                    registers[colour];
            }
    };
    while (at < dcs.size()) {
        const char c = dcs[at];
        if (c == '"') {
            ++at;
            const std::vector<int> v = numbers();
            // Only the raster attributes form "Pan;Pad;Ph;Pv" sets the size. Setting the size
            // again erases every pixel painted so far.
            if (v.size() == 4) {
                p.width = v[2];
                p.height = v[3];
                p.pixels.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), kCleared);
            }
        } else if (c == '#') {
            ++at;
            const std::vector<int> v = numbers();
            colour = v[0];
            // "#Pc;2;r;g;b" defines register Pc from percentages. Any other form only selects Pc
            // for the pixels that follow.
            if (v.size() == 5 && v[1] == 2) {
                // Rounds to the nearest level, so 50 percent gives (12750+50)/100 = 128 and 100
                // percent gives 255.
                auto level = [](int percent) { return static_cast<std::uint32_t>((percent * 255 + 50) / 100); };
                registers[colour] = level(v[2]) << 16 | level(v[3]) << 8 | level(v[4]);
            }
        } else if (c == '!') {
            ++at;
            const int count = number();
            // "!count" followed by a Sixel character paints that column count times. A count of 0
            // paints nothing.
            if (at < dcs.size()) paint(dcs[at++] - 63, count);
        } else if (c == '$') {
            // A graphics carriage return stays in the same band, so the next colour can paint over
            // the same columns.
            ++at;
            x = 0;
        } else if (c == '-') {
            ++at;
            x = 0;
            ++band;
        } else if (c >= 63 && c <= 126) {
            ++at;
            paint(c - 63, 1);
        } else {
            // Any other byte stops decoding. feed passes the body without its ESC \, so decoding
            // usually ends at the end of the text.
            break;  // ESC of the string terminator
        }
    }
    return p;
}

// Adds 6 bits for each base64 character and emits a byte once 8 or more bits are waiting. Padding
// and other characters are skipped, so "AAAA" gives 3 zero bytes.
inline std::string fromBase64(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return out;
}

class TerminalPicture {
public:
    // For example, (40, 20, 10, 20) gives a 400 by 400 grid with every pixel set to kCleared.
    TerminalPicture(int columns, int rows, int cellWidth, int cellHeight)
        : columns(columns), rows(rows), cellWidth(cellWidth), cellHeight(cellHeight),
          pixels(static_cast<std::size_t>(columns * cellWidth) * static_cast<std::size_t>(rows * cellHeight), kCleared) {}

    const int columns, rows, cellWidth, cellHeight;
    std::vector<std::uint32_t> pixels;
    int pictures = 0;              // pictures drawn
    // The largest Sixel picture drawn (0: any); of a larger one, as in
    // xterm, nothing is drawn.
    int sixelMaxWidth = 0, sixelMaxHeight = 0;
    // Counts the Sixel pictures left undrawn because of the size limits; these do not add to
    // pictures.
    int sixelRefused = 0;
    std::set<long> kittyImages;    // kitty ids kept by the terminal
    int kittyChunkErrors = 0;      // data strings of more than 4096 bytes, or chunks out of order

    int width() const { return columns * cellWidth; }
    // x and y are in pixels, row by row, across the full grid width.
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)];
    }

    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
                ++i;
                continue;
            }
            const char kind = bytes[i + 1];
            if (kind == 'P' || kind == '_') {
                const std::size_t end = bytes.find("\x1b\\", i + 2);
                // When end is npos the length wraps to a huge value, and substr trims it to the
                // rest of the bytes.
                const std::string_view body = bytes.substr(i + 2, end - i - 2);
                if (kind == 'P') drawSixel(body);
                else kitty(body);
                i = end == std::string_view::npos ? bytes.size() : end + 2;
            } else if (kind == '[') {
                // Parameter and intermediate bytes run until the first byte in 0x40 to 0x7E, which
                // is the final byte.
                std::size_t end = i + 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
                if (end >= bytes.size()) break;
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else {
                i += 2;
            }
        }
    }

private:
    // The cursor is counted in cells from 0. A CSI H is the only thing that moves it; painting
    // never does.
    int cursorX_ = 0, cursorY_ = 0;
    // These fields hold the keys of the first chunk and the payload of every chunk, until the last
    // chunk arrives.
    std::string kittyData_, kittyKeys_;
    bool kittyMore_ = false;

    void control(std::string_view parameters, char final) {
        // "2;3H" sets cursorY_ to 1 and cursorX_ to 2, so with 10 by 20 cells a picture starts at
        // pixel (20, 20). Without parameters the cursor goes to the home cell, and without a
        // column it goes to column 1.
        if (final == 'H') {
            int row = 1, column = 1;
            if (!parameters.empty()) {
                const std::size_t semi = parameters.find(';');
                row = std::stoi(std::string(parameters.substr(0, semi)));
                if (semi != std::string_view::npos) column = std::stoi(std::string(parameters.substr(semi + 1)));
            }
            cursorX_ = column - 1;
            cursorY_ = row - 1;
        } else if (final == 'J' && parameters == "2") {
            std::fill(pixels.begin(), pixels.end(), kCleared);
            kittyImages.clear();  // a clear deletes the kitty placements too
        }
    }

    // Pixels marked kCleared leave what lies beneath them, so Sixel pictures drawn over one place
    // add up. Anything past the right or bottom edge is dropped.
    void paint(const Picture& p) {
        ++pictures;
        const int left = cursorX_ * cellWidth, top = cursorY_ * cellHeight;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t v =
                    p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
                if (v == kCleared || left + x >= width() || top + y >= rows * cellHeight) continue;
                pixels[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width()) +
                       static_cast<std::size_t>(left + x)] = v;
            }
    }

    void drawSixel(std::string_view body) {
        const Picture p = decodeSixel(body);
        // A limit of 0 means there is no limit on that side.
        if ((sixelMaxWidth > 0 && p.width > sixelMaxWidth) || (sixelMaxHeight > 0 && p.height > sixelMaxHeight)) {
            ++sixelRefused;
            return;
        }
        paint(p);
    }

    // Searches the comma-separated name=value pairs for the first one with this name. In
    // "a=T,i=7,m=1", m gives 1; a name that is absent gives -1.
    static long key(std::string_view keys, std::string_view name) {
        const std::string look = std::string(name) + "=";
        for (std::size_t at = 0; at < keys.size();) {
            const std::size_t comma = std::min(keys.find(',', at), keys.size());
            const std::string_view item = keys.substr(at, comma - at);
            if (item.substr(0, look.size()) == look) return std::stol(std::string(item.substr(look.size())));
            at = comma + 1;
        }
        return -1;
    }

    void kitty(std::string_view body) {
        if (body.empty() || body[0] != 'G') return;
        const std::size_t semi = body.find(';');
        // The keys run from after the G up to the semicolon, and the payload follows it.
        const std::string_view keys = body.substr(1, semi == std::string_view::npos ? body.size() - 1 : semi - 1);
        const std::string_view data = semi == std::string_view::npos ? std::string_view{} : body.substr(semi + 1);
        if (data.size() > 4096) ++kittyChunkErrors;
        // A delete with d=A drops every image; any other delete drops the image whose id is given
        // by i.
        if (keys.find("a=d") != std::string_view::npos) {
            if (keys.find("d=A") != std::string_view::npos) kittyImages.clear();
            else kittyImages.erase(key(keys, "i"));
            return;
        }
        // The first chunk of an image sets the keys. A later chunk that carries its own action
        // counts as an error.
        if (!kittyMore_) {
            kittyKeys_ = std::string(keys);
            kittyData_.clear();
        } else if (keys.find("a=") != std::string_view::npos) {
            ++kittyChunkErrors;
        }
        kittyData_ += data;
        // m=1 means more chunks follow. Only the chunk without it decodes everything gathered so
        // far.
        kittyMore_ = key(keys, "m") == 1;
        if (kittyMore_) return;
        const std::string packed = fromBase64(kittyData_);
        Picture p;
        std::vector<unsigned char> rgb;
        // f=100 is a PNG, which libspng decodes to 8-bit RGB and which gives its own size. Any
        // other format takes its size from s and v, must be f=24, and must inflate through zlib to
        // exactly width*height*3 bytes.
        if (key(kittyKeys_, "f") == 100) {
            spng_ctx* ctx = spng_ctx_new(0);
            spng_set_png_buffer(ctx, packed.data(), packed.size());
            spng_ihdr ihdr{};
            std::size_t size = 0;
            bool decoded = spng_get_ihdr(ctx, &ihdr) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size) == 0;
            rgb.resize(size);
            decoded = decoded && spng_decode_image(ctx, rgb.data(), size, SPNG_FMT_RGB8, 0) == 0;
            spng_ctx_free(ctx);
            if (!decoded) {
                ++kittyChunkErrors;
                return;
            }
            p.width = static_cast<int>(ihdr.width);
            p.height = static_cast<int>(ihdr.height);
        } else {
            p.width = static_cast<int>(key(kittyKeys_, "s"));
            p.height = static_cast<int>(key(kittyKeys_, "v"));
            rgb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
            uLongf size = static_cast<uLongf>(rgb.size());
            if (key(kittyKeys_, "f") != 24 ||
                uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                           static_cast<uLong>(packed.size())) != Z_OK ||
                size != rgb.size()) {
                ++kittyChunkErrors;
                return;
            }
        }
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            p.pixels.push_back(std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
        // The id counts as kept even though the painted pixels do not depend on it, and only
        // deletes or a clear remove it.
        kittyImages.insert(key(kittyKeys_, "i"));
        paint(p);
    }
};

}  // namespace test_pixels
