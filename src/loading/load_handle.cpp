#include "loading/load_handle.h"
#include "core/runtime_error.h"
#include "platform/dos.h"

int loadHandle = -1;
int loadPictureLines = 0;
int loadPictureColumns = 0;
bool loadCountStopped = false;

int readLoadBytes(void* buffer, int count) {
    const int got = platform::dos::read(loadHandle, buffer, count);
    if (got < 0) runtimeError("read error");
    return got;
}

long loadFileSize() {
    const long length = platform::dos::size(loadHandle);
    if (length < 0) runtimeError("cannot read the length of the file");
    return length;
}

void seekLoadFile(long offset) {
    if (platform::dos::seek(loadHandle, offset, platform::dos::FromStart) < 0) runtimeError("seek error");
}

void resetLoadFile() {
    loadHandle = -1;
    loadPictureLines = 0;
    loadPictureColumns = 0;
    loadCountStopped = false;
}
