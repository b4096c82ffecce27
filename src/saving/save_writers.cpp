/*
 * Ties each save format to its default extension and its writer through one table, and answers
 * lookups on that table. saveWriterFor searches the table linearly by format. saveExtension and
 * writeSaveFormat both go through saveWriterFor and throw logic_error for a format with no row,
 * such as Ask. The small templates fix a format, or a dialect and its three part flags, at compile
 * time, so each table row holds a plain function pointer. The Pascal image and complete rows go
 * through an adapter that caps the region's rows before writing.
 */
#include "saving/save_writers.h"
#include <algorithm>
#include <stdexcept>
#include "saving/cell_file_writer.h"
#include "saving/source_writer.h"
#include "loading/xbin_reader.h"
#include "saving/text_stream_writer.h"
#include "saving/xbin_page_writer.h"

namespace {

template <SaveFormat F>
void textStream(SaveContext& save, const Document& doc) { writeTextStream(save, F, doc); }

template <SaveFormat F>
void cellFile(SaveContext& save, const Document& doc) { writeCellFile(save, F, doc); }

template <SourceDialect D, bool Picture, bool Palette, bool Font>
void sourceFile(SaveContext& save, const Document& doc) { writeSourceFile(save, D, Picture, Palette, Font, doc); }

// Changes region.rows in the save's own choice, not in a copy, so the caller afterwards reads the
// rows actually written: a 500-row block is written and reported as 400, while 120 rows stay 120.
template <SourceDialect D, bool Picture, bool Palette, bool Font>
void pascalPicture(SaveContext& save, const Document& doc) {
    std::int32_t& rows = save.choice.region.rows;
    rows = std::min<std::int32_t>(rows, kPascalMaxRows);
    writeSourceFile(save, D, Picture, Palette, Font, doc);
}

using enum SaveFormat;
constexpr SourceDialect Asm = SourceDialect::Assembler;
constexpr SourceDialect Pas = SourceDialect::PascalSource;
constexpr SourceDialect C = SourceDialect::CSource;

// Rows are found by their format field, so their order is free. Ask and the number 1 have no row,
// so lookups for them answer nullptr. Xbin has no Settings field, so its extension pointer is
// nullptr and kXbinKey serves as its fixed extension.
const SaveWriter kWriters[] = {
    {Ansi, &Settings::extAnsi, textStream<Ansi>},
    {Ascii, &Settings::extAscii, textStream<Ascii>},
    {Binary, &Settings::extBinary, cellFile<Binary>},
    {ArtworxPalette, &Settings::extPalette, cellFile<ArtworxPalette>},
    {ArtworxFont, &Settings::extFont, cellFile<ArtworxFont>},
    {Artworx, &Settings::extArtworx, cellFile<Artworx>},
    {PcBoard, &Settings::extPcboard, textStream<PcBoard>},
    {PipeCode, &Settings::extPipecode, textStream<PipeCode>},
    {AsmImage, &Settings::extAssembler, sourceFile<Asm, true, false, false>},
    {AsmPalette, &Settings::extAssembler, sourceFile<Asm, false, true, false>},
    {AsmFont, &Settings::extAssembler, sourceFile<Asm, false, false, true>},
    {AsmComplete, &Settings::extAssembler, sourceFile<Asm, true, true, true>},
    {PascalImage, &Settings::extPascal, pascalPicture<Pas, true, false, false>},
    {PascalPalette, &Settings::extPascal, sourceFile<Pas, false, true, false>},
    {PascalFont, &Settings::extPascal, sourceFile<Pas, false, false, true>},
    {PascalComplete, &Settings::extPascal, pascalPicture<Pas, true, true, true>},
    {CImage, &Settings::extC, sourceFile<C, true, false, false>},
    {CPalette, &Settings::extC, sourceFile<C, false, true, false>},
    {CFont, &Settings::extC, sourceFile<C, false, false, true>},
    {CComplete, &Settings::extC, sourceFile<C, true, true, true>},
    {Xbin, nullptr, writeXbinPage, kXbinKey},
};

}  // namespace

const SaveWriter* saveWriterFor(SaveFormat format) {
    const auto found = std::find_if(std::begin(kWriters), std::end(kWriters),
                                    [format](const SaveWriter& w) { return w.format == format; });
    // find_if yields the end iterator when no row matches, and that case becomes nullptr.
    return found == std::end(kWriters) ? nullptr : found;
}

std::string saveExtension(SaveFormat format) {
    const SaveWriter* writer = saveWriterFor(format);
    if (!writer) throw std::logic_error("saveExtension: no writer for this format");
    // The pointer-to-member selects a field of the global settings, which is turned into a
    // std::string by str(); a null pointer falls back to the fixed extension.
    return writer->extension ? (settings.*(writer->extension)).str() : std::string(writer->fixedExtension);
}

void writeSaveFormat(SaveContext& save, const Document& doc) {
    const SaveWriter* writer = saveWriterFor(save.choice.format);
    // Throws instead of returning quietly, so that a format without a writer can never pass for a
    // save that wrote nothing.
    if (!writer) throw std::logic_error("writeSaveFormat: no writer for this format");
    writer->write(save, doc);
}
