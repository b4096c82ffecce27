#include "saving/save_format.h"
#include <algorithm>
#include "platform/dos.h"

thread_local SaveRegionRect SaveRegion;
thread_local bool saveRegionIsWholePage = false;
thread_local SaveFormat saveFormat = SaveFormat::Ask;
thread_local VideoPreparation videoPreparation = VideoPreparation::Ask;
thread_local std::string imageId;
thread_local int saveHandle = -1;
thread_local bool writeFailed = false;

int saveRegionColumns(int pictureWidth) {
    const int left = std::clamp<int>(SaveRegion.left, 1, pictureWidth);
    return std::min<int>(SaveRegion.width, pictureWidth - left + 1);
}

bool writeSaveBytes(const void* bytes, int count) {
    // A failed write (an I/O error too) fails the save, never the editor:
    // the file being written is a temporary one that the save then removes.
    const int written = platform::dos::write(saveHandle, bytes, count);
    if (written < count) {
        writeFailed = true;
        return false;
    }
    return true;
}

void resetSaveFormat() {
    SaveRegion = {};
    saveRegionIsWholePage = false;
    saveFormat = SaveFormat::Ask;
    videoPreparation = VideoPreparation::Ask;
    imageId.clear();
    saveHandle = -1;
    writeFailed = false;
}
