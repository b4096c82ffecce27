// The PNG of every picture of the art corpus (TESSARY_CORPUS_DIR) at 9-dot
// cells, as a conversion draws it, compressed by each way the PNG writer
// could take: zlib or libdeflate, at a level, with the scan lines unfiltered
// (filter type 0) or each line given the filter that the usual heuristic
// picks (the least sum of the filtered bytes taken as signed). The
// "png_bytes" counter is what the corpus's PNG files would hold together
// (chunks included); the time is the CPU of one pass over the corpus.
// Arguments: library (0 zlib, 1 libdeflate), level, filters (0 none, 1 per
// line), bits a dot (4 as written, or 8). The PNG writer
// (src/saving/png_writer.cpp) takes the way that measured best.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "core/document.h"
#include "core/settings_block.h"
#include "platform/heap.h"
#include "platform/standard_data.h"
#include "program/batch_convert.h"
#include "saving/png_lines.h"

namespace {

struct RawPicture {
    std::size_t lineBytes = 0;
    std::vector<std::uint8_t> lines;  // unfiltered, no filter bytes
};

const std::vector<RawPicture>& corpusPictures() {
    static const std::vector<RawPicture> pictures = [] {
        // As a conversion starts: the default settings, the VGA's palette and font.
        platform::heap::reset(std::size_t{1} << 30);
        useDefaultSettings();
        std::copy_n(vgaPalette, sizeof paletteTable, paletteTable);
        std::copy_n(vgaFont8x16, sizeof fontTable, fontTable);
        std::vector<RawPicture> all;
        std::error_code error;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(TESSARY_CORPUS_DIR, error))
            if (entry.is_regular_file() && entry.path().filename() != "MANIFEST.tsv") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            Document doc;
            PictureFileShape shape;
            if (!readPictureFile(file, doc, shape).empty()) continue;
            const PngPicture picture =
                pngPicture(doc.width, std::max(shape.rows, 1), {false, shape.brightBackgrounds}, doc);
            RawPicture raw;
            raw.lineBytes = static_cast<std::size_t>(pngLineBytes(picture));
            forEachPngLine(picture, [&](const std::uint8_t* line) {
                raw.lines.insert(raw.lines.end(), line, line + raw.lineBytes);
                return true;
            });
            all.push_back(std::move(raw));
        }
        return all;
    }();
    return pictures;
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The scan lines with their filter bytes: all type 0, or per line the type
// whose bytes, taken as signed, sum least in magnitude.
std::vector<std::uint8_t> filtered(const RawPicture& packed, bool choose, bool eightBits) {
    RawPicture picture;
    if (eightBits) {
        picture.lineBytes = packed.lineBytes * 2;
        picture.lines.reserve(packed.lines.size() * 2);
        for (std::uint8_t b : packed.lines) {
            picture.lines.push_back(b >> 4);
            picture.lines.push_back(b & 15);
        }
    } else {
        picture = packed;
    }
    const std::size_t n = picture.lineBytes, height = picture.lines.size() / std::max<std::size_t>(n, 1);
    std::vector<std::uint8_t> out;
    out.reserve((n + 1) * height);
    const std::vector<std::uint8_t> zero(n, 0);
    std::vector<std::uint8_t> candidate(n), best(n);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* line = &picture.lines[y * n];
        const std::uint8_t* above = y ? &picture.lines[(y - 1) * n] : zero.data();
        int bestType = 0;
        std::copy(line, line + n, best.begin());
        if (choose) {
            auto cost = [&](const std::vector<std::uint8_t>& v) {
                long sum = 0;
                for (std::uint8_t b : v) sum += b < 128 ? b : 256 - b;
                return sum;
            };
            long bestCost = cost(best);
            for (int type = 1; type <= 4; ++type) {
                for (std::size_t x = 0; x < n; ++x) {
                    const int a = x ? line[x - 1] : 0, b = above[x], c = x ? above[x - 1] : 0;
                    const int predicted = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth(a, b, c);
                    candidate[x] = static_cast<std::uint8_t>(line[x] - predicted);
                }
                const long c = cost(candidate);
                if (c < bestCost) {
                    bestCost = c;
                    bestType = type;
                    best = candidate;
                }
            }
        }
        out.push_back(static_cast<std::uint8_t>(bestType));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

std::size_t zlibSize(const std::vector<std::uint8_t>& raw, int level) {
    uLongf size = compressBound(raw.size());
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), raw.size(), level) != Z_OK) std::abort();
    return size;
}

std::size_t libdeflateSize(libdeflate_compressor* compressor, const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor, raw.size()));
    const std::size_t size = libdeflate_zlib_compress(compressor, raw.data(), raw.size(), out.data(), out.size());
    if (size == 0) std::abort();
    return size;
}

// Signature, IHDR, PLTE (16 colours), one IDAT's frame, IEND.
constexpr std::size_t kPngFrameBytes = 8 + 25 + 60 + 12 + 12;

void BM_PngCompression(benchmark::State& state) {
    const auto& pictures = corpusPictures();
    if (pictures.empty()) {
        state.SkipWithError("no art corpus at " TESSARY_CORPUS_DIR);
        return;
    }
    const bool useLibdeflate = state.range(0) == 1, choose = state.range(2) == 1, eightBits = state.range(3) == 8;
    const int level = static_cast<int>(state.range(1));
    libdeflate_compressor* compressor = useLibdeflate ? libdeflate_alloc_compressor(level) : nullptr;
    std::size_t total = 0, rawBytes = 0;
    for (const RawPicture& picture : pictures) rawBytes += picture.lines.size();
    for (auto _ : state) {
        total = 0;
        for (const RawPicture& picture : pictures) {
            const std::vector<std::uint8_t> raw = filtered(picture, choose, eightBits);
            total += kPngFrameBytes + (useLibdeflate ? libdeflateSize(compressor, raw) : zlibSize(raw, level));
        }
    }
    if (compressor) libdeflate_free_compressor(compressor);
    state.counters["png_bytes"] = static_cast<double>(total);
    state.counters["files"] = static_cast<double>(pictures.size());
    state.counters["raw_bytes"] = static_cast<double>(rawBytes);
}

BENCHMARK(BM_PngCompression)
    ->ArgNames({"libdeflate", "level", "filters", "bits"})
    ->Args({0, 1, 0, 4})->Args({0, 6, 0, 4})->Args({0, 9, 0, 4})->Args({0, 6, 1, 4})->Args({0, 6, 0, 8})
    ->Args({1, 1, 0, 4})->Args({1, 4, 0, 4})->Args({1, 6, 0, 4})->Args({1, 7, 0, 4})->Args({1, 8, 0, 4})
    ->Args({1, 9, 0, 4})->Args({1, 6, 1, 4})->Args({1, 9, 1, 4})
    ->Args({1, 1, 0, 8})->Args({1, 4, 0, 8})->Args({1, 6, 0, 8})->Args({1, 9, 0, 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
