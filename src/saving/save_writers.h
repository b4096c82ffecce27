#pragma once
#include <string>
#include <string_view>
#include "core/canvas.h"
#include "core/pascal_string.h"
#include "core/settings_block.h"
#include "saving/save_context.h"

// What the save dialog needs per format: the default extension (a field of
// Settings, or a fixed one for a format the settings have no field for) and
// the writer that fills the open save file.
struct SaveWriter {
    SaveFormat format;
    PascalString<3> Settings::*extension;
    void (*write)(SaveContext&, const Document&);
    std::string_view fixedExtension = {};
};

// The writer of a format; nullptr for Ask and the unused number 1.
const SaveWriter* saveWriterFor(SaveFormat format);

// The default extension of a format that has a writer.
std::string saveExtension(SaveFormat format);

// Runs the writer of the save's format on its open file, writing the region
// to save from doc's scratch lines (the current page's unless another
// document is given; a conversion's document has its picture there). The Pascal
// image and complete formats first cut the region's rows to 400, so the rows
// reported afterwards are the rows written.
void writeSaveFormat(SaveContext& save, const Document& doc = editorPage);

inline constexpr int kPascalMaxRows = 400;
