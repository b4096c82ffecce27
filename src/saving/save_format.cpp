#include "saving/save_format.h"
#include "platform/dos.h"

SaveRegionRect SaveRegion;
bool saveRegionIsWholePage = false;
SaveFormat saveFormat = SaveFormat::Ask;
VideoPreparation videoPreparation = VideoPreparation::Ask;
std::string imageId;
int saveHandle = -1;
bool writeFailed = false;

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
