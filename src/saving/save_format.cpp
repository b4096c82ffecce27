#include "saving/save_format.h"
#include <algorithm>
#include "core/canvas.h"
#include "platform/dos.h"

SaveRegionRect SaveRegion;
bool saveRegionIsWholePage = false;
SaveFormat saveFormat = SaveFormat::Ask;
VideoPreparation videoPreparation = VideoPreparation::Ask;
std::string imageId;
int saveHandle = -1;
bool writeFailed = false;

int saveRegionColumns() {
    const int left = std::clamp<int>(SaveRegion.left, 1, canvasWidth);
    return std::min<int>(SaveRegion.width, canvasWidth - left + 1);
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
