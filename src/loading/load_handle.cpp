#include "loading/load_handle.h"
#include <cstring>
#include "platform/dos.h"

thread_local int loadHandle = -1;
thread_local int loadPictureLines = 0;
thread_local int loadPictureColumns = 0;
thread_local bool loadCountStopped = false;
thread_local bool loadShowsProgress = true;

void loadFileError(const std::string& what) {
    throw LoadFileError(what + ": " + std::strerror(platform::dos::lastHostError()));
}

int readLoadBytes(void* buffer, int count) {
    const int got = platform::dos::read(loadHandle, buffer, count);
    if (got < 0) loadFileError("read error");
    return got;
}

long openFileSize(int handle) {
    const long length = platform::dos::size(handle);
    if (length < 0) loadFileError("cannot read the length of the file");
    return length;
}

long loadFileSize() { return openFileSize(loadHandle); }

void seekLoadFile(long offset) {
    if (platform::dos::seek(loadHandle, offset, platform::dos::FromStart) < 0) loadFileError("seek error");
}

void resetLoadFile() {
    loadHandle = -1;
    loadPictureLines = 0;
    loadPictureColumns = 0;
    loadCountStopped = false;
    loadShowsProgress = true;
}
