#pragma once
#include "saving/save_format.h"

// The writer of each save format. A writer writes the prepared picture (or the
// palette or font) to the open save file and sets writeFailed on a short write.
using SaveWriter = void (*)(SaveFormat format);

// The writer of a format, or nullptr when this build has none for it; the save
// dialog offers only formats that have a writer.
SaveWriter saveWriterOf(SaveFormat format);
inline bool hasSaveWriter(SaveFormat format) { return saveWriterOf(format) != nullptr; }
