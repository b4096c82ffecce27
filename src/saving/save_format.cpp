#include "saving/save_format.h"
#include <algorithm>
#include "core/canvas.h"
#include "core/runtime_error.h"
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
    const int written = platform::dos::write(saveHandle, bytes, count);
    if (written < 0) runtimeError("write error on the save file");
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
