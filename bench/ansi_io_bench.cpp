// Reading and writing a large colourful ANSI picture (80 x 5,000 cells, about
// 1 MB of ANSI), in bytes of the ANSI file per second; reading a picture as
// dense in escape sequences as real art (one sequence every 8 bytes: colour
// changes of one to three parameters, cursor moves forward, resets); and
// reading the ANSI files of the art corpus.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "core/canvas.h"
#include "console/text_helpers.h"
#include "core/settings_block.h"
#include "loading/ansi_reader.h"
#include "loading/load_context.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "saving/save_context.h"
#include "saving/text_stream_writer.h"

namespace {

constexpr int kLines = 5000;

// The picture file lives in memory (/dev/shm) where there is such a place,
// so that the figures are those of the reader and writer, not of a disk's
// file system (on a disk, allocating the blocks of the written file costs
// the kernel about as much again as the writer). Removed at exit.
std::string temporaryFile() {
    struct stat shared {};
    const bool inMemory = ::stat("/dev/shm", &shared) == 0 && S_ISDIR(shared.st_mode);
    std::string pattern = std::string(inMemory ? "/dev/shm" : "/tmp") + "/tessary-bench-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    ::close(fd);
    return pattern;
}

const std::string& pictureFile() {
    static const std::string name = temporaryFile();
    static const bool removedAtExit = [] { return std::atexit([] { ::unlink(pictureFile().c_str()); }) == 0; }();
    (void)removedAtExit;
    return name;
}

// Writes the canvas as the picture file, in ANSI without screen preparation,
// as a save does: its size in bytes.
long writeAnsi() {
    SaveContext save;
    save.choice.region = {1, 1, 80, kLines};
    save.choice.videoPreparation = VideoPreparation::None;
    save.handle = platform::dos::create(pictureFile());
    writeTextStream(save, SaveFormat::Ansi);
    const long bytes = platform::dos::size(save.handle);
    platform::dos::close(save.handle);
    return bytes;
}

// A canvas of 5,000 full lines: runs of shaded blocks and letters in
// changing colours, with blank stretches, written once as the picture file.
bool picturePrepared = false;

void preparePicture() {
    if (picturePrepared) return;
    picturePrepared = true;
    platform::heap::reset(4'000'000);
    for (int column = 1; column <= 160; ++column) tabStops[column - 1] = column % 8 == 1;
    freeCanvas();
    allocateCanvas(80, kLines);
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int l = 1; l <= kLines; ++l) {
        int c = 1;
        while (c <= 80) {
            const int run = 1 + static_cast<int>(next() % 9);
            const std::uint8_t attr = static_cast<std::uint8_t>(next() & 0xFF);
            const bool blank = next() % 5 == 0;
            for (int i = 0; i < run && c <= 80; ++i, ++c) {
                static constexpr std::uint8_t kShapes[8] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 'A', 'z'};
                const std::uint8_t ch = blank ? 32 : kShapes[next() % 8];
                scratchCell(c, l) = Cell{ch, blank ? std::uint8_t(attr & 0x0F) : attr};
            }
        }
    }
    writeAnsi();
}

void BM_WriteAnsi(benchmark::State& state) {
    preparePicture();
    long bytes = 0;
    for (auto _ : state) bytes += writeAnsi();
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteAnsi)->Unit(benchmark::kMillisecond);

// Reads the file onto the cleared canvas, as a load does: its size in bytes.
long loadAnsi(const std::string& file) {
    LoadContext load;
    load.handle = platform::dos::open(file, platform::dos::Access::Read);
    clearCanvas();
    readAnsi(load);
    const long bytes = platform::dos::size(load.handle);
    platform::dos::close(load.handle);
    return bytes;
}

void BM_ReadAnsi(benchmark::State& state) {
    preparePicture();
    long bytes = 0;
    for (auto _ : state) bytes += loadAnsi(pictureFile());
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadAnsi)->Unit(benchmark::kMillisecond);

// About 1 MB of lines drawn as art is: a sequence, one to three characters,
// the next sequence. Removed at exit.
const std::string& densePictureFile() {
    static const std::string name = [] {
        std::string file = temporaryFile();
        std::string text;
        std::uint32_t seed = 54321;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        while (text.size() < (1u << 20)) {
            int column = 0;
            while (column < 78) {
                switch (next() % 6) {
                    case 0: text += "\x1b[" + std::to_string(30 + next() % 8) + "m"; break;
                    case 1: text += "\x1b[" + std::to_string(40 + next() % 8) + "m"; break;
                    case 2: text += "\x1b[1;" + std::to_string(30 + next() % 8) + "m"; break;
                    case 3: text += "\x1b[0;" + std::to_string(30 + next() % 8) + ";" + std::to_string(40 + next() % 8) + "m"; break;
                    case 4: text += "\x1b[" + std::to_string(1 + next() % 3) + "C"; column += 2; break;
                    default: text += "\x1b[0m"; break;
                }
                const int run = 1 + static_cast<int>(next() % 3);
                static constexpr char kShapes[8] = {'\xB0', '\xB1', '\xB2', '\xDB', '\xDC', '\xDF', 'A', 'z'};
                for (int i = 0; i < run; ++i) text += kShapes[next() % 8];
                column += run;
            }
            text += "\r\n";
        }
        const int handle = platform::dos::create(file);
        platform::dos::write(handle, text.data(), static_cast<int>(text.size()));
        platform::dos::close(handle);
        return file;
    }();
    static const bool removedAtExit = [] { return std::atexit([] { ::unlink(densePictureFile().c_str()); }) == 0; }();
    (void)removedAtExit;
    return name;
}

void BM_ReadDenseAnsi(benchmark::State& state) {
    preparePicture();
    const std::string& file = densePictureFile();
    long bytes = 0;
    for (auto _ : state) bytes += loadAnsi(file);
    state.SetBytesProcessed(bytes);
    const int handle = platform::dos::open(file, platform::dos::Access::Read);
    std::string text(static_cast<std::size_t>(platform::dos::size(handle)), '\0');
    platform::dos::read(handle, text.data(), static_cast<int>(text.size()));
    platform::dos::close(handle);
    state.counters["bytes_per_sequence"] =
        static_cast<double>(text.size()) / static_cast<double>(std::count(text.begin(), text.end(), '\x1b'));
}
BENCHMARK(BM_ReadDenseAnsi)->Unit(benchmark::kMillisecond);

// Every .ANS file of the art corpus (TESSARY_CORPUS_DIR), one after another,
// each onto the editor's cleared canvas of 80 x 1,000 cells, as a load reads
// it: bytes of the files per second. Skipped without the corpus.
void BM_ReadCorpusAnsi(benchmark::State& state) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(TESSARY_CORPUS_DIR, error))
        if (entry.is_regular_file() && upperCase(entry.path().extension().string()) == ".ANS")
            files.push_back(entry.path().string());
    if (files.empty()) {
        state.SkipWithError("no .ANS files in the art corpus at " TESSARY_CORPUS_DIR);
        return;
    }
    std::sort(files.begin(), files.end());
    platform::heap::reset(4'000'000);
    for (int column = 1; column <= 160; ++column) tabStops[column - 1] = column % 8 == 1;
    freeCanvas();
    allocateCanvas(80, 1000);
    picturePrepared = false;  // the other benchmarks' canvas is gone
    long bytes = 0;
    for (auto _ : state)
        for (const std::string& file : files) bytes += loadAnsi(file);
    state.SetBytesProcessed(bytes);
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_ReadCorpusAnsi)->Unit(benchmark::kMillisecond);

}  // namespace
