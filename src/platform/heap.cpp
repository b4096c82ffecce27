/*
 * Keeps a byte budget for each thread on top of the global allocator. allocate refuses any request
 * larger than capacity minus used. release gives back the bytes its caller names, and reset starts
 * the count again with a new capacity.
 */
#include "platform/heap.h"
#include <new>

namespace platform::heap {
namespace {
thread_local std::size_t capacityBytes = kDefaultCapacity;
thread_local std::size_t usedBytes = 0;
}  // namespace

void reset(std::size_t capacity) {
    capacityBytes = capacity;
    usedBytes = 0;
}

std::size_t largestFree() { return capacityBytes - usedBytes; }

void* allocate(std::size_t bytes) {
    if (bytes > largestFree()) throw std::bad_alloc();
    void* block = ::operator new(bytes);
    usedBytes += bytes;
    return block;
}

void release(void* block, std::size_t bytes) {
    if (!block) return;
    ::operator delete(block);
    // Clamped at zero, so releasing more than is counted (for example a block taken before a
    // reset) cannot wrap usedBytes.
    usedBytes = bytes > usedBytes ? 0 : usedBytes - bytes;
}

}  // namespace platform::heap
