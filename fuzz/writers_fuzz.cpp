// Every writer on arbitrary pictures of any size up to the 65,535 columns of
// the widest XBin, as a conversion or a drawing session writes them: none
// writes outside its buffers or fails on a file that takes every byte, and
// what the binary and XBin writers write holds the picture cell for cell.
//
// The input: byte 0 the output, byte 1 options, bytes 2-3 the width (0 is
// 65,535), bytes 4-5 the lines, then the cells (character, attribute),
// repeated to fill the picture.
#include <zlib.h>
#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>
#include "core/canvas.h"
#include "core/document.h"
#include "core/editor_state.h"
#include "core/settings_block.h"
#include "loading/xbin_reader.h"
#include "platform/dos.h"
#include "platform/standard_data.h"
#include "saving/png_assembly.h"
#include "saving/png_writer.h"
#include "saving/sauce_writer.h"
#include "saving/save_context.h"
#include "saving/save_writers.h"
#include "saving/utf8_ansi_writer.h"
#include "saving/xbin_writer.h"

namespace {

// The conversion's own outputs beside the save formats.
enum class Output { SaveFormat, Png, PngThroughDeflate, Utf8Ansi, Xbin };
struct Target {
    Output output;
    SaveFormat format = SaveFormat::Ask;
};
using enum SaveFormat;
constexpr Target kTargets[] = {
    {Output::SaveFormat, Ansi},        {Output::SaveFormat, Ascii},         {Output::SaveFormat, Binary},
    {Output::SaveFormat, Artworx},     {Output::SaveFormat, ArtworxPalette}, {Output::SaveFormat, ArtworxFont},
    {Output::SaveFormat, PcBoard},     {Output::SaveFormat, PipeCode},      {Output::SaveFormat, AsmImage},
    {Output::SaveFormat, AsmComplete}, {Output::SaveFormat, PascalImage},   {Output::SaveFormat, PascalComplete},
    {Output::SaveFormat, CImage},      {Output::SaveFormat, CComplete},     {Output::SaveFormat, Xbin},
    {Output::Png},                     {Output::PngThroughDeflate},         {Output::Utf8Ansi},
    {Output::Xbin},
};

// Cells a picture may have, so that a run tries many: two lines of the
// widest; a PNG (some 150 bytes of dots a cell) one.
constexpr long kMostCells = 2 * 65535;
constexpr long kMostPngCells = 65535;

std::vector<std::uint8_t> zlibDeflate(const std::vector<std::uint8_t>& raw) {
    uLongf size = compressBound(raw.size());
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), raw.size(), 1) != Z_OK) return {};
    out.resize(size);
    return out;
}

const std::string& outputName() {
    static const std::string name = [] {
        char pattern[] = "/tmp/tessary-fuzz-out-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(pattern);
    }();
    return name;
}

std::string readOutput() {
    const int handle = platform::dos::open(outputName(), platform::dos::Access::Read);
    std::string bytes;
    char block[65536];
    int got = 0;
    while (handle >= 0 && (got = platform::dos::read(handle, block, sizeof block)) > 0)
        bytes.append(block, static_cast<std::size_t>(got));
    platform::dos::close(handle);
    return bytes;
}

// The binary file holds the picture's lines, every cell, from its first byte.
bool binaryHolds(const std::string& file, const Document& doc, int rows) {
    if (file.size() < 2 * static_cast<std::size_t>(doc.width) * rows) return false;
    std::size_t at = 0;
    for (int l = 1; l <= rows; ++l)
        for (int c = 0; c < doc.width; ++c, at += 2)
            if (static_cast<std::uint8_t>(file[at]) != doc.cells[l][c].ch ||
                static_cast<std::uint8_t>(file[at + 1]) != doc.cells[l][c].attr)
                return false;
    return true;
}

// The XBin holds columns x rows cells from column left of the picture.
bool xbinHolds(const std::string& file, const Document& doc, int left, int columns, int rows) {
    XbinHeader header;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    if (!parseXbinHeader(bytes, file.size(), header).empty() || header.width != columns || header.height != rows)
        return false;
    std::size_t at = kXbinHeaderSize + header.paletteBytes() + header.fontBytes();
    bool same = true;
    const std::uint64_t cells = decodeXbinCells(
        header, [&] { return at < file.size() ? bytes[at++] : -1; },
        [&](std::uint64_t index, std::uint8_t ch, std::uint8_t attr) {
            const Cell cell = doc.cells[static_cast<int>(index / columns) + 1][left - 1 + index % columns];
            same = same && cell.ch == ch && cell.attr == attr;
        });
    return same && cells == std::uint64_t(columns) * rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        settings = defaultSettings();
        return true;
    }();
    (void)ready;
    static Document doc;
    if (size < 6) return 0;
    const Target target = kTargets[data[0] % std::size(kTargets)];
    const std::uint8_t options = data[1];
    const int width = (data[2] | data[3] << 8) == 0 ? 65535 : data[2] | data[3] << 8;
    const bool png = target.output == Output::Png || target.output == Output::PngThroughDeflate;
    const long mostRows = std::max(1L, (png ? kMostPngCells : kMostCells) / width);
    const int rows = static_cast<int>(std::min<long>(1 + (data[4] | data[5] << 8), mostRows));

    doc.release();
    doc.lineMemory = Document::LineMemory::Program;
    doc.allocateGrowing(width, rows);
    std::copy_n(vgaPalette, sizeof doc.look.palette, doc.look.palette);
    std::copy_n(vgaFont8x16, sizeof doc.look.font, doc.look.font);
    if (options & 0x80) doc.look.palette[45] ^= 0x15;  // colours of the picture's own
    const std::uint8_t* cells = data + 6;
    const std::size_t cellBytes = size - 6;
    std::size_t at = 0;
    for (int l = 1; l <= rows; ++l)
        for (int c = 0; c < width; ++c, at += 2)
            doc.cells.line[l][c] = cellBytes < 2 ? Cell{32, 7}
                                                 : Cell{cells[at % cellBytes], cells[(at + 1) % cellBytes]};

    SaveContext save;
    save.handle = platform::dos::create(outputName());
    if (save.handle < 0) std::abort();
    settings.addEofChar = options & 1;
    doc.file.addSauce = options & 2;
    editorState.iceColors = options & 4;
    const bool brightBackgrounds = options & 4;
    // A block of the picture: the region starts further right and is narrower.
    const int left = options & 8 ? 1 + width / 3 : 1;
    const int columns = options & 8 ? std::max(1, width / 2) : width;
    save.choice = {{left, 1, columns, rows},
                   target.format,
                   options & 16 ? VideoPreparation::ClearScreen : VideoPreparation::HomeCursor,
                   "IMAGE"};
    try {
        switch (target.output) {
            case Output::SaveFormat:
                writeSaveFormat(save, doc);
                if (doc.file.addSauce && !save.writeFailed) writeSauce(save, doc);
                break;
            case Output::Png:
                writePng(save, width, rows, {(options & 32) != 0, brightBackgrounds}, doc);
                break;
            case Output::PngThroughDeflate:
                writePngThrough(save, zlibDeflate, width, rows, {(options & 32) != 0, brightBackgrounds}, doc);
                break;
            case Output::Utf8Ansi:
                writeUtf8Ansi(save, width, rows, brightBackgrounds, doc);
                break;
            case Output::Xbin:
                writeXbin(save, width, rows, brightBackgrounds, (options & 64) != 0, doc.cells, {}, doc.look);
                break;
        }
    } catch (const std::exception&) {
        std::abort();
    }
    platform::dos::close(save.handle);
    if (save.writeFailed) std::abort();

    if (target.format == Binary && !binaryHolds(readOutput(), doc, rows)) std::abort();
    // The save dialog's XBin: the region's columns that lie on the picture,
    // taken from the left of its scratch lines, where a block save puts them.
    if (target.format == Xbin && !xbinHolds(readOutput(), doc, 1, saveRegionColumns(save.choice.region, width), rows))
        std::abort();
    if (target.output == Output::Xbin && !xbinHolds(readOutput(), doc, 1, width, rows)) std::abort();
    return 0;
}
