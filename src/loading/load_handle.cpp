/*
 * Wraps the platform's read, seek and length calls on a load's handle. Any call that answers a
 * negative value throws LoadFileError with what failed and the host's error text, so callers only
 * ever see successful results.
 */
#include "loading/load_handle.h"
#include <cstring>
#include "loading/load_context.h"
#include "platform/dos.h"

void loadFileError(const std::string& what) {
    // The host's error is looked up here, right after the failing call.
    throw LoadFileError(what + ": " + std::strerror(platform::dos::lastHostError()));
}

int readLoadBytes(const LoadContext& load, void* buffer, int count) {
    const int got = platform::dos::read(load.handle, buffer, count);
    if (got < 0) loadFileError("read error");
    return got;
}

long openFileSize(int handle) {
    const long length = platform::dos::size(handle);
    if (length < 0) loadFileError("cannot read the length of the file");
    return length;
}

long loadFileSize(const LoadContext& load) { return openFileSize(load.handle); }

void seekLoadFile(const LoadContext& load, long offset) {
    if (platform::dos::seek(load.handle, offset, platform::dos::FromStart) < 0) loadFileError("seek error");
}
