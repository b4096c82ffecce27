#include "program/batch_convert.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "loading/page_file_info.h"
#include "loading/sauce.h"
#include "loading/xbin_reader.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/file_replace.h"
#include "platform/heap.h"
#include "platform/standard_data.h"
#include "program/conversion_memory.h"
#include "program/conversion_processors.h"
#include "program/reset_all.h"
#include "saving/png_writer.h"
#include "saving/sauce_writer.h"
#include "saving/save_context.h"
#include "saving/save_writers.h"
#include "saving/utf8_ansi_writer.h"
#include "saving/xbin_writer.h"

namespace {

using platform::file_replace::Durability;

namespace fs = std::filesystem;

enum class Target { SaveFormat, Png, Utf8, Xbin };

struct Request {
    Target target = Target::Png;
    SaveFormat format = SaveFormat::Ask;
    std::string extension;        // of the output names, lower case
    std::string outDirectory;     // empty: beside each input
    bool force = false;
    int columns = 0;              // "/80", "/160": width of pictures that do not give theirs
    bool eightDots = false;
    bool noSauce = false;         // "/NOSAUCE": outputs go without a SAUCE record
    std::vector<std::string> files;
};

enum class Outcome : std::int32_t { Converted, Kept, Failed };

struct FileResult {
    Outcome outcome = Outcome::Converted;
    std::string reason;
};
FileResult failed(std::string reason) { return {Outcome::Failed, std::move(reason)}; }

// A worker's memory for one picture: a share of the room the process has, at
// least this; and the limit that gave it (memoryRoom's words).
constexpr std::size_t kLeastHeap = 64u << 20;
struct WorkerMemory {
    std::size_t bytes = kLeastHeap;
    std::string limit = "the machine's memory";
};
WorkerMemory workerMemory;  // each worker's share, set before they start
constexpr int kFirstStreamLines = 1000;
constexpr int kIcedrawLines = 200;
constexpr int kXbinMaxLines = 0xFFFF;          // the XBin header's 16-bit height
constexpr long kPngMaxDots = 0x7FFFFFFF;        // a PNG's width or height, in pixels

[[noreturn]] void badCommandLine(const std::string& problem) {
    std::fprintf(stderr, "tessary: %s\n", platform::cp437::visibleText(problem).c_str());
    for (const std::string& line : conversionSyntaxLines()) std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(kBadCommandLine);
}

std::string optionName(const std::string& parameter) {
    return upperCase(std::string_view(parameter).substr(1));
}
// "/" also starts absolute paths (slashPath).
bool isOption(const std::string& parameter) {
    if (parameter.size() < 2) return false;
    if (parameter[0] == '-') return true;
    if (parameter[0] != '/') return false;
    // The options that take a value: their value may be a path ("/OUT:/tmp/png").
    const std::string head = upperCase(parameter.substr(1, parameter.find(':')));
    if (head == "OUT:" || head == "CONVERT:") return true;
    return !slashPath(parameter);
}

// The format an extension names: PNG, UTF8, or the first save format whose
// extension the settings give as it.
bool chooseTarget(const std::string& name, Request& request) {
    const std::string key = upperCase(name);
    request.extension = lowerCase(name);
    if (key == "PNG") request.target = Target::Png;
    else if (key == "UTF8") request.target = Target::Utf8;
    else if (key == kXbinKey) request.target = Target::Xbin;
    else {
        for (int number = 0; number < static_cast<int>(SaveFormat::Ask); ++number) {
            const SaveWriter* writer = saveWriterFor(static_cast<SaveFormat>(number));
            if (writer && upperCase((settings.*writer->extension).str()) == key) {
                request.target = Target::SaveFormat;
                request.format = writer->format;
                return true;
            }
        }
        return false;
    }
    return true;
}

Request parseRequest(const std::vector<std::string>& parameters) {
    Request request;
    std::string targetName;
    for (const std::string& parameter : parameters) {
        if (!isOption(parameter)) {
            request.files.push_back(parameter);
            continue;
        }
        const std::string name = optionName(parameter);
        const std::string value = parameter.substr(std::min(parameter.size(), parameter.find(':') + 1));
        if (name.starts_with("CONVERT:")) targetName = value;
        else if (name.starts_with("OUT:")) request.outDirectory = value;
        else if (name == "FORCE") request.force = true;
        else if (name == "80") request.columns = 80;
        else if (name == "160") request.columns = 160;
        else if (name == "8DOT") request.eightDots = true;
        else if (name == "NOSAUCE") request.noSauce = true;
        else badCommandLine("unknown option " + parameter);
    }
    if (targetName.empty()) badCommandLine("/CONVERT needs the extension of the format to write");
    if (!chooseTarget(targetName, request)) badCommandLine("no format writes the extension " + targetName);
    if (request.files.empty()) badCommandLine("no file to convert");
    if (!request.outDirectory.empty()) {
        std::error_code error;
        fs::create_directories(request.outDirectory, error);
        if (!fs::is_directory(request.outDirectory))
            badCommandLine("cannot use " + request.outDirectory + " as the output directory");
    }
    return request;
}

std::string outputPath(const Request& request, const std::string& input) {
    const fs::path in(input);
    std::string stem = in.filename().string();
    const auto dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    stem += request.target == Target::Utf8 ? ".utf8.ans" : "." + request.extension;
    const fs::path directory = request.outDirectory.empty() ? in.parent_path() : fs::path(request.outDirectory);
    return (directory / stem).string();
}

bool keyIs(const std::string& key, PascalString<3> Settings::*extension) {
    return key == upperCase((settings.*extension).str());
}

// ---------------------------------------------------------------------------
// One file, in a worker thread, read into the worker's own document.

struct Picture {
    int width = 80;
    int rows = 0;
    bool brightBackgrounds = false;
    bool eightDots = false;
};

// The XBin header's width and height, when the file starts with one.
// Also the bytes before its cells (header, palette, font) and whether they
// are compressed.
bool xbinSize(const std::string& input, int& width, int& height, long& cellsStart, bool& compressed) {
    std::uint8_t start[kXbinHeaderSize];
    const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool whole = ::read(fd, start, sizeof start) == static_cast<ssize_t>(sizeof start);
    ::close(fd);
    if (!whole || std::memcmp(start, "XBIN\x1A", 5) != 0) return false;
    width = start[5] | start[6] << 8;
    height = start[7] | start[8] << 8;
    const int flags = start[10];
    cellsStart = kXbinHeaderSize + (flags & 1 ? 48 : 0) + (flags & 2 ? (flags & 16 ? 512 : 256) * start[9] : 0);
    compressed = (flags & 4) != 0;
    return true;
}

// Reads the file, once, onto a canvas as wide as the picture that grows as
// tall as it is: the width of its SAUCE record or XBin header, else the /80
// or /160 option, else the settings' width. The font starts as the
// settings' with the true shapes of glyphs 7, 8 and 9 (not the editor's
// interface glyphs): the picture's own glyphs. No progress line: a
// conversion and the session server have no screen.
FileResult loadPicture(const Request& request, const std::string& input, long size, Picture& picture,
                       Document& doc) {
    LoadContext load;
    load.showsProgress = false;
    std::copy_n(paletteTable, sizeof doc.look.palette, doc.look.palette);
    std::copy_n(fontTable, sizeof doc.look.font, doc.look.font);
    std::copy_n(vgaFont8x16 + 7 * 16, 3 * 16, doc.look.font + 7 * 16);
    // The worker's document held the file before: its XBin font is this file's, or none.
    doc.file.xbinFont = StoredFont{};
    load.xbinAcceptsAnyFont = true;  // the picture is drawn with its font as stored

    const std::string key = extensionKey(input);
    const std::optional<SauceRecord> probed = probeSauce(input);
    const bool sauce = probed.has_value();
    const SauceRecord record = probed.value_or(SauceRecord{});

    int width = request.columns ? request.columns : settings.screenColumns == 160 ? 160 : 80;
    if (sauce && sauceColumns(record) > 0) width = sauceColumns(record);

    const bool xbin = key == kXbinKey;
    const bool cells = keyIs(key, &Settings::extBinary) || keyIs(key, &Settings::extArtworx);
    const bool icedraw = keyIs(key, &Settings::extIcedraw);
    long lines = kFirstStreamLines;
    long least = 0;  // the lines the picture surely takes, where more than the canvas starts with
    int xbinWidth = 0, xbinHeight = 0;  // the height: as far as the cells go
    long xbinCells = 0;
    bool compressed = true;
    if (xbin && xbinSize(input, xbinWidth, xbinHeight, xbinCells, compressed)) {
        if (xbinWidth > 0) width = xbinWidth;
        lines = 1;  // the reader grows the canvas with the cells the file holds
        // Cells stored plain: as many lines as the file holds, up to the header's height.
        if (!compressed) least = std::min<long>(xbinHeight, std::max(0L, size - xbinCells) / (2L * width));
    } else if (cells) {
        lines = size / (2L * width) + 1;
    } else if (icedraw) {
        width = 80;  // the iCEDraw grid is 80 columns whatever the canvas
        lines = kIcedrawLines;
    }

    // The canvas starts as tall as the file says; a text stream grows it. A
    // picture that will not fit is refused before it is read.
    if (static_cast<std::size_t>(std::max({lines, least, 1L})) * static_cast<std::size_t>(width) * sizeof(Cell) >
        platform::heap::largestFree())
        throw std::bad_alloc();
    doc.release();
    doc.allocateGrowing(width, static_cast<int>(std::max(lines, 1L)));
    // A record the file has goes out again (the reader says so); else the settings say.
    doc.file.addSauce = settings.addSauceByDefault != 0;
    doc.file.picture = {};  // a palette or font file brings none
    if (!readIntoPage(load, doc, input, {}, false))
        return failed(load.refusal.empty() ? "cannot be opened" : load.refusal);

    // The picture's size as the load found it: its record's (blank lines it
    // counts included) or its header's, else its extent.
    picture.width = doc.file.picture.width > 0 ? std::min<int>(doc.file.picture.width, doc.width) : doc.width;
    picture.rows = std::clamp<int>(doc.file.picture.height, 0, doc.lines);
    // A picture of another width than the 80 columns a reader takes without
    // a record gets one that says it, where the format's record can.
    if (request.target == Target::SaveFormat && picture.width != 80 &&
        sauceStatesWidth(request.format, picture.width))
        doc.file.addSauce = true;
    // The file's record cannot give a binary file's width of odd or over
    // 510 columns: such a file goes without it (the settings' record says so, below).
    if (request.format == SaveFormat::Binary && settings.addSauceByDefault == 0 &&
        !binarySauceWidthFits(picture.width))
        doc.file.addSauce = false;
    if (request.noSauce) doc.file.addSauce = false;

    picture.brightBackgrounds = editorState.iceColors || (sauce && (record.flags & 1)) || icedraw ||
                                keyIs(key, &Settings::extArtworx) ||
                                (xbin && (load.xbinHeader.flags & XbinNonBlink));
    picture.eightDots = request.eightDots || (sauce && ((record.flags >> 1) & 3) == 1);
    return {};
}

// What the output format cannot hold of the picture, in words (empty: it holds it all).
std::string outputLimit(const Request& request, const Picture& picture, const Document& doc) {
    const std::string size = numberText(picture.width) + " columns by " + numberText(picture.rows) + " lines";
    switch (request.target) {
        case Target::Png: {
            const StoredFont& stored = doc.file.xbinFont;
            const long cellHeight = stored.empty() ? 16 : stored.height;
            const long cellWidth = picture.eightDots ? 8 : 9;
            if (picture.width * cellWidth > kPngMaxDots || std::max(picture.rows, 1) * cellHeight > kPngMaxDots)
                return "a PNG is at most 2,147,483,647 pixels wide and high; this picture is " + size;
            return {};
        }
        case Target::Xbin:
            if (picture.rows > kXbinMaxLines)
                return "an XBin picture has at most 65,535 lines; this picture is " + size;
            return {};
        case Target::Utf8:
            return {};
        case Target::SaveFormat:
            if (request.format == SaveFormat::Binary && doc.file.addSauce &&
                !binarySauceWidthFits(picture.width))
                return "the SAUCE record of a binary file gives even widths of 2 to 510 columns; this picture is " +
                       size + " (switch the SAUCE record off in the settings to write it without)";
            return {};
    }
    return {};
}

void writePicture(SaveContext& save, const Request& request, const Picture& picture, Document& doc) {
    const int shownRows = std::max(picture.rows, 1);
    switch (request.target) {
        case Target::Png:
            writePng(save, picture.width, shownRows, {picture.eightDots, picture.brightBackgrounds}, doc);
            return;
        case Target::Utf8:
            writeUtf8Ansi(save, picture.width, shownRows, picture.brightBackgrounds, doc);
            return;
        case Target::Xbin:
            writeXbin(save, picture.width, picture.rows, picture.brightBackgrounds, true, doc.cells, doc.file.xbinFont,
                      doc.look);
            return;
        case Target::SaveFormat:
            break;
    }
    // The editor's writers read the document's scratch lines, which are the
    // growing document's own; they write the font as the editor saves it,
    // glyphs 7, 8 and 9 the interface glyphs.
    save.choice = {{1, 1, picture.width, picture.rows}, request.format, VideoPreparation::None, "IMAGE"};
    save.choice.iceColours = picture.brightBackgrounds;
    if (doc.file.addSauce && sauceStatesWidth(request.format, picture.width)) save.choice.columns = picture.width;
    stampInterfaceGlyphs(doc.look.font);
    writeSaveFormat(save, doc);
    if (doc.file.addSauce && !save.writeFailed && request.format != SaveFormat::ArtworxPalette &&
        request.format != SaveFormat::ArtworxFont)
        writeSauce(save, doc);
}

// Writes under a temporary name beside the output, which takes the output's
// place only when complete. Durability::Later leaves the syncs to the end of
// the batch (runConversion); a single file written for the session server is
// synced at once.
FileResult writeOutput(SaveContext& save, const Request& request, const Picture& picture, Document& doc,
                       const std::string& output, Durability durability) {
    std::string temporary;
    save.handle = platform::dos::createTemporary(output, temporary);
    if (save.handle < 0) return failed("cannot create " + output + ": " + std::strerror(platform::dos::lastHostError()));
    std::string error;
    try {
        writePicture(save, request, picture, doc);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty() && !save.writeFailed && durability == Durability::Now && !platform::dos::commit(save.handle))
        error = "cannot write " + output + ": " + std::strerror(platform::dos::lastHostError());
    platform::dos::close(save.handle);
    save.handle = -1;
    if (error.empty() && save.writeFailed) error = "cannot write " + output + ": " + std::strerror(platform::dos::lastHostError());
    if (error.empty() && !platform::dos::replace(temporary, output, durability == Durability::Now))
        error = "cannot write " + output + ": " + std::strerror(platform::dos::lastHostError());
    if (!error.empty()) {
        platform::dos::remove(temporary);
        return failed(error);
    }
    return {};
}

FileResult convertFile(SaveContext& save, const Request& request, const std::string& input, const std::string& output,
                       Document& doc) {
    struct stat in {};
    if (::stat(input.c_str(), &in) != 0) return failed(std::strerror(errno));
    if (!S_ISREG(in.st_mode)) return failed("not a file");
    if (::access(input.c_str(), R_OK) != 0) return failed(std::strerror(errno));
    struct stat out {};
    const bool exists = ::stat(output.c_str(), &out) == 0;
    if (exists && out.st_dev == in.st_dev && out.st_ino == in.st_ino)
        return failed("its output " + output + " would replace it");
    if (exists && S_ISDIR(out.st_mode)) return failed("its output " + output + " is a directory");
    if (exists && !request.force) return {Outcome::Kept, {}};

    Picture picture;
    try {
        FileResult loaded = loadPicture(request, input, static_cast<long>(in.st_size), picture, doc);
        if (loaded.outcome == Outcome::Failed) return loaded;
    } catch (const std::bad_alloc&) {
        doc.release();
        return failed("the picture does not fit in the memory of the conversion (" +
                      numberText(static_cast<std::int32_t>(workerMemory.bytes >> 20)) + " MB, set by " +
                      workerMemory.limit + ")");
    } catch (const std::exception& e) {
        return failed(std::string("cannot be read: ") + e.what());
    }
    if (const std::string limit = outputLimit(request, picture, doc); !limit.empty()) return failed(limit);
    return writeOutput(save, request, picture, doc, output, Durability::Later);
}

// ---------------------------------------------------------------------------
// Sharing the files among worker threads.

struct Message {
    int index;
    FileResult result;
};

// The results as the workers finish them, for the main thread to report in
// that order.
class ResultQueue {
public:
    void push(Message message) {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(std::move(message));
        }
        ready_.notify_one();
    }
    // The next result; false once every worker has ended and none is left.
    bool pop(Message& message) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !messages_.empty() || running_ == 0; });
        if (messages_.empty()) return false;
        message = std::move(messages_.front());
        messages_.pop_front();
        return true;
    }
    void workerStarts() {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    void workerEnds() {
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        ready_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Message> messages_;
    int running_ = 0;
};

// A worker's state is its thread's own: its document (with the file records
// of the picture it converts), its heap budget and its files (the emulated
// machine's, per thread), and for each file the load and the save
// (loading/load_context.h, saving/save_context.h) that read and write it.
void worker(const Request& request, const std::vector<std::string>& outputs, const std::vector<std::string>& refusals,
            std::atomic<int>& next, ResultQueue& results) {
    platform::heap::reset(workerMemory.bytes);
    {
        Document doc;
        doc.file = blankPageFileInfo(settings.addSauceByDefault != 0, PictureSize{});
        for (;;) {
            const int index = next.fetch_add(1);
            if (index >= static_cast<int>(request.files.size())) break;
            FileResult result;
            if (!refusals[index].empty()) {
                result = failed(refusals[index]);
            } else {
                SaveContext save;
                try {
                    result = convertFile(save, request, request.files[index], outputs[index], doc);
                } catch (...) {
                    // Its half-written output goes; the other files go on.
                    if (save.handle >= 0) platform::dos::close(save.handle);
                    platform::file_replace::removeStaleTemporaries(outputs[index]);
                    result = failed("the conversion stopped unexpectedly");
                }
            }
            results.push({index, std::move(result)});
        }
    }
    results.workerEnds();
}

// The progress bar on standard error: files done, files failed, time left.
class ProgressBar {
public:
    explicit ProgressBar(int total) : total_(total), shown_(::isatty(STDERR_FILENO)), start_(Clock::now()) {}

    void update(int done, int failures, bool force = false) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (!force && now - drawn_ < std::chrono::milliseconds(100)) return;
        drawn_ = now;
        constexpr int kBarWidth = 30;
        const int filled = total_ ? done * kBarWidth / total_ : kBarWidth;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(kBarWidth, '.');
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const long left = done ? static_cast<long>(elapsed / done * (total_ - done) + 0.5) : 0;
        std::fprintf(stderr, "\r[%s] %d/%d done, %d failed, %ld:%02ld left \x1b[K", bar.c_str(), done, total_,
                     failures, left / 60, left % 60);
        std::fflush(stderr);
    }
    // A line above the bar.
    void print(const std::string& line) {
        if (shown_) std::fprintf(stderr, "\r\x1b[K");
        std::fprintf(stderr, "%s\n", platform::cp437::visibleText(line).c_str());
        drawn_ = {};
    }
    void finish(int converted, int kept, int failures) {
        if (!shown_) return;
        update(total_, failures, true);
        std::fprintf(stderr, "\n%d converted, %d kept (output exists), %d failed\n", converted, kept, failures);
    }

private:
    using Clock = std::chrono::steady_clock;
    int total_;
    bool shown_;
    Clock::time_point start_;
    Clock::time_point drawn_{};
};

}  // namespace

bool isConversionCommandLine(const std::vector<std::string>& parameters) {
    return std::any_of(parameters.begin(), parameters.end(), [](const std::string& p) {
        return isOption(p) && optionName(p).starts_with("CONVERT:");
    });
}

const std::vector<std::string>& conversionSyntaxLines() {
    static const std::vector<std::string> lines = {
        "Syntax TESSARY.EXE /CONVERT:EXT [/OUT:DIR] [/FORCE] [/8DOT] [/NOSAUCE] [/80 /160] FILE...",
        " /CONVERT:EXT  Convert the files to EXT without a display: PNG, UTF8, XB,",
        "               or the extension of a save format (ANS, BIN, ADF, PCB, TXT ...)",
        " /OUT:DIR .... Write the converted files into DIR, not beside each file",
        " /FORCE ...... Replace converted files that exist already",
        " /8DOT ....... PNG with 8-dot characters instead of 9",
        " /NOSAUCE .... Write the files without a SAUCE record",
        " Exit codes: 0 all converted, 2 some failed, 3 bad command line",
    };
    return lines;
}

void runConversion(const std::vector<std::string>& parameters) {
    // Names come from a Linux command line: each is the file of exactly that name.
    platform::dos::takeNamesAsGiven(true);
    if (!readSettingsBlock()) {
        std::fprintf(stderr, "tessary: the settings block of the program is missing or damaged.\n");
        std::exit(12);
    }
    resetAll();
    currentPage = 1;
    const Request request = parseRequest(parameters);
    const int total = static_cast<int>(request.files.size());

    // Outputs, and what the run itself forbids: replacing any of its inputs,
    // or two inputs writing one output.
    std::vector<std::string> outputs(static_cast<std::size_t>(total)), refusals(static_cast<std::size_t>(total));
    std::map<std::string, int> inputs, outputOwner;
    auto canonical = [](const std::string& path) {
        std::error_code error;
        return fs::weakly_canonical(path, error).string();
    };
    for (int i = 0; i < total; ++i) inputs.emplace(canonical(request.files[i]), i);
    for (int i = 0; i < total; ++i) {
        outputs[i] = outputPath(request, request.files[i]);
        const std::string where = canonical(outputs[i]);
        if (inputs.count(where)) refusals[i] = "its output " + outputs[i] + " is a file being converted";
        else if (!outputOwner.emplace(where, i).second)
            refusals[i] = "its output " + outputs[i] + " is also the output of " + request.files[outputOwner[where]];
    }

    const int workers = std::min(usableProcessors(), total);
    // Each worker may take half of the room the process has (the machine's
    // memory, or less where a limit on the process leaves less) shared among
    // them: pictures of any size that fits, and a clear failure, at once, for
    // those that do not.
    const MemoryRoom room = memoryRoom(readMemoryLimits());
    workerMemory.bytes = std::max<std::size_t>(kLeastHeap, room.bytes / 2 / static_cast<std::size_t>(std::max(workers, 1)));
    workerMemory.limit = room.limit;
    std::atomic<int> next{0};
    ResultQueue results;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        results.workerStarts();
        threads.emplace_back(worker, std::cref(request), std::cref(outputs), std::cref(refusals), std::ref(next),
                             std::ref(results));
    }

    ProgressBar progress(total);
    std::vector<bool> reported(static_cast<std::size_t>(total), false), written(static_cast<std::size_t>(total), false);
    int done = 0, converted = 0, kept = 0, failures = 0;
    auto record = [&](int index, Outcome outcome, const std::string& reason) {
        reported[index] = true;
        ++done;
        if (outcome == Outcome::Converted) {
            ++converted;
            written[index] = true;
        }
        if (outcome == Outcome::Kept) ++kept;
        if (outcome == Outcome::Failed) {
            ++failures;
            progress.print(request.files[index] + ": " + reason);
        }
        progress.update(done, failures);
    };
    progress.update(0, 0, true);
    Message message;
    while (results.pop(message))
        if (message.index >= 0 && message.index < total && !reported[message.index])
            record(message.index, message.result.outcome, message.result.reason);
    for (std::thread& thread : threads) thread.join();
    // The outputs were renamed into place unsynced: one sync of each file
    // system they are on makes the whole batch durable before it is done.
    std::vector<std::string> directories;
    for (int i = 0; i < total; ++i) {
        if (!written[i]) continue;
        std::string directory = platform::file_replace::landingDirectory(outputs[i]);
        if (std::find(directories.begin(), directories.end(), directory) == directories.end())
            directories.push_back(std::move(directory));
    }
    const bool durable = platform::file_replace::syncFileSystemsOf(directories);
    if (!durable) progress.print(std::string("the converted files may not be on the disk: ") + std::strerror(errno));
    progress.finish(converted, kept, failures);
    std::exit(failures || !durable ? kSomeFailed : kConvertedAll);
}

std::string readPictureFile(const std::string& path, Document& doc, PictureFileShape& shape) {
    struct stat in {};
    if (::stat(path.c_str(), &in) != 0) return std::strerror(errno);
    if (!S_ISREG(in.st_mode)) return "not a file";
    Picture picture;
    try {
        FileResult loaded = loadPicture(Request{}, path, static_cast<long>(in.st_size), picture, doc);
        if (loaded.outcome == Outcome::Failed) return loaded.reason;
    } catch (const std::exception& e) {
        return std::string("cannot be read: ") + e.what();
    }
    shape.rows = picture.rows;
    shape.brightBackgrounds = picture.brightBackgrounds;
    return {};
}

bool picturesWriteTo(const std::string& path, std::string& reason) {
    Request request;
    const std::string extension = fs::path(path).extension().string();
    if (extension.size() > 1 && chooseTarget(extension.substr(1), request) && request.target != Target::Png &&
        request.target != Target::Utf8)
        return true;
    reason = "no picture format is written under the name " + path;
    return false;
}

FormatHolds formatHolds(const std::string& path) {
    FormatHolds holds;
    Request request;
    const std::string extension = fs::path(path).extension().string();
    if (extension.size() < 2 || !chooseTarget(extension.substr(1), request)) return holds;
    holds.name = upperCase(extension.substr(1));
    const bool both = request.target == Target::Xbin ||
                      (request.target == Target::SaveFormat &&
                       (request.format == SaveFormat::Artworx || request.format == SaveFormat::AsmComplete ||
                        request.format == SaveFormat::PascalComplete || request.format == SaveFormat::CComplete));
    holds.palette = holds.font = both;
    return holds;
}

std::string writePictureFile(const std::string& path, int rows, bool brightBackgrounds, Document& doc) {
    std::string reason;
    Request request;
    if (!picturesWriteTo(path, reason)) return reason;
    chooseTarget(fs::path(path).extension().string().substr(1), request);
    Picture picture;
    picture.width = doc.width;
    picture.rows = rows;
    picture.brightBackgrounds = brightBackgrounds;
    const PaletteAndFont look = doc.look;  // a save stamps the interface glyphs into the font
    SaveContext save;
    FileResult written = writeOutput(save, request, picture, doc, path, Durability::Now);
    doc.look = look;
    return written.reason;
}

std::string writeConvertedPicture(const std::string& extension, const std::string& path, int rows, bool noSauce,
                                  Document& doc) {
    Request request;
    if (!chooseTarget(extension, request)) return "no format writes the extension " + extension;
    request.noSauce = noSauce;
    doc.file.addSauce = !noSauce && (settings.addSauceByDefault != 0 ||
                                     (request.target == Target::SaveFormat && doc.width != 80 &&
                                      sauceStatesWidth(request.format, doc.width)));
    Picture picture;
    picture.width = doc.width;
    picture.rows = rows;
    const PaletteAndFont look = doc.look;
    SaveContext save;
    FileResult written = writeOutput(save, request, picture, doc, path, Durability::Now);
    doc.look = look;
    return written.reason;
}
