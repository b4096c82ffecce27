#include "saving/save_context.h"
#include <algorithm>
#include "core/document.h"
#include "platform/dos.h"

bool writeSaveBytes(SaveContext& save, const void* bytes, int count) {
    // A failed write (an I/O error too) fails the save, never the editor:
    // the file being written is a temporary one that the save then removes.
    const int written = platform::dos::write(save.handle, bytes, count);
    if (written < count) {
        save.writeFailed = true;
        return false;
    }
    return true;
}

int writtenColumns(const SaveChoice& choice, const Document& doc) {
    return choice.columns > 0 ? std::min<int>(choice.columns, doc.width) : doc.width;
}
