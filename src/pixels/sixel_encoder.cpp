#include "pixels/sixel_encoder.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace pixels {
namespace {

int percent(std::uint32_t level) { return static_cast<int>((level * 100 + 127) / 255); }

void putNumber(std::string& out, int value) { out += std::to_string(value); }

// One run of the same sixel character, with the repeat introducer when it pays.
void putRun(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        putNumber(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// The pixels of the colours first..last (indices into colours) as one picture.
// The first picture paints each band whole in the band's most common colour
// first, one run, and then the other colours over it: the most common
// colour's own pattern (mostly the background around the glyphs) is never
// sent. Later pictures paint only their colours' pixels, over it.
void encodePicture(const PixelRect& rect, const std::vector<int>& index, const std::vector<std::uint32_t>& colours,
                   int first, int last, std::string& out) {
    const bool fill = first == 0;
    out += "\x1bP0;1;0q\"1;1;";
    putNumber(out, rect.width);
    out += ';';
    putNumber(out, rect.height);
    for (int c = first; c < last; ++c) {
        const std::uint32_t rgb = colours[static_cast<std::size_t>(c)];
        out += '#';
        putNumber(out, c - first);
        out += ";2;";
        putNumber(out, percent(rgb >> 16 & 0xFF));
        out += ';';
        putNumber(out, percent(rgb >> 8 & 0xFF));
        out += ';';
        putNumber(out, percent(rgb & 0xFF));
    }
    const auto width = static_cast<std::size_t>(rect.width);
    std::vector<std::uint8_t> bits(width);
    std::vector<int> used(static_cast<std::size_t>(last - first));
    for (int top = 0; top < rect.height; top += 6) {
        const int bandHeight = std::min(6, rect.height - top);
        // How many pixels of each colour of the picture the band holds.
        std::fill(used.begin(), used.end(), 0);
        for (int y = 0; y < bandHeight; ++y)
            for (std::size_t x = 0; x < width; ++x) {
                const int c = index[static_cast<std::size_t>(top + y) * width + x];
                if (c >= first && c < last) ++used[static_cast<std::size_t>(c - first)];
            }
        bool firstColour = true;
        if (fill) {
            const int most = first + static_cast<int>(std::max_element(used.begin(), used.end()) - used.begin());
            used[static_cast<std::size_t>(most - first)] = 0;
            firstColour = false;
            out += '#';
            putNumber(out, most - first);
            putRun(out, static_cast<char>(63 + (1 << bandHeight) - 1), static_cast<int>(width));
        }
        for (int c = first; c < last; ++c) {
            if (!used[static_cast<std::size_t>(c - first)]) continue;
            std::fill(bits.begin(), bits.end(), 0);
            for (int y = 0; y < bandHeight; ++y)
                for (std::size_t x = 0; x < width; ++x)
                    if (index[static_cast<std::size_t>(top + y) * width + x] == c)
                        bits[x] = static_cast<std::uint8_t>(bits[x] | 1 << y);
            if (!firstColour) out += '$';  // back to the band's start for the next colour
            firstColour = false;
            out += '#';
            putNumber(out, c - first);
            // Trailing empty sixels need not be sent.
            std::size_t end = width;
            while (end > 0 && bits[end - 1] == 0) --end;
            for (std::size_t x = 0; x < end;) {
                std::size_t run = x + 1;
                while (run < end && bits[run] == bits[x]) ++run;
                putRun(out, static_cast<char>(63 + bits[x]), static_cast<int>(run - x));
                x = run;
            }
        }
        if (top + 6 < rect.height) out += '-';
    }
    out += "\x1b\\";
}

}  // namespace

void encodeSixel(const PixelRect& rect, int maxColours, std::string_view prefix, std::string& out) {
    if (rect.width <= 0 || rect.height <= 0) return;
    maxColours = std::max(maxColours, 2);
    // Each pixel as the index of its colour, in the order the colours appear.
    std::vector<std::uint32_t> colours;
    std::unordered_map<std::uint32_t, int> indexOf;
    std::vector<int> index(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    std::uint32_t lastColour = 0;
    int lastIndex = -1;
    for (int y = 0; y < rect.height; ++y) {
        const std::uint32_t* row = rect.pixels + static_cast<std::size_t>(y) * rect.pitch;
        for (int x = 0; x < rect.width; ++x) {
            const std::uint32_t rgb = row[x] & 0xFFFFFF;
            if (lastIndex < 0 || rgb != lastColour) {
                auto [at, added] = indexOf.try_emplace(rgb, static_cast<int>(colours.size()));
                if (added) colours.push_back(rgb);
                lastColour = rgb;
                lastIndex = at->second;
            }
            index[static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width) + static_cast<std::size_t>(x)] =
                lastIndex;
        }
    }
    const int count = static_cast<int>(colours.size());
    for (int first = 0; first < count; first += maxColours) {
        out += prefix;
        encodePicture(rect, index, colours, first, std::min(count, first + maxColours), out);
    }
}

}  // namespace pixels
