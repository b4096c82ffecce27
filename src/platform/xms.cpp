/*
 * Emulates an extended-memory driver whose state lives in one file-scope State that every function
 * reads and writes. allocate hands out numbered handles to zero-filled host byte blocks, release
 * returns them, and the two move calls copy between caller memory and a block after moveBlock
 * checks the handle and range. Each failing call stores its code for lastError, and successful
 * calls leave the previous code in place.
 */
#include "platform/xms.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace platform::xms {
namespace {

constexpr std::uint32_t kDefaultCapacityKb = 16384;
// allocate refuses a thirty-third live block with kNoHandles.
constexpr std::size_t kMaxHandles = 32;

// Driver error codes (BL).
constexpr std::uint8_t kNotImplemented = 0x80;
constexpr std::uint8_t kNoMemory = 0xA0;
constexpr std::uint8_t kNoHandles = 0xA1;
constexpr std::uint8_t kBadHandle = 0xA2;
constexpr std::uint8_t kBadSourceHandle = 0xA3;
constexpr std::uint8_t kBadSourceOffset = 0xA4;
constexpr std::uint8_t kBadDestinationHandle = 0xA5;
constexpr std::uint8_t kBadDestinationOffset = 0xA6;
constexpr std::uint8_t kBadLength = 0xA7;

// reset swaps in a fresh State, which drops every block and the last error.
struct State {
    bool installed = true;
    std::uint32_t capacityKb = kDefaultCapacityKb;
    // Sum of the KB of live blocks; release subtracts size/1024, which gives back exactly the kb
    // that allocate sized the block with.
    std::uint32_t allocatedKb = 0;
    std::map<std::uint16_t, std::vector<std::uint8_t>> blocks;
    std::uint8_t lastError = 0;
};

State state;

bool fail(std::uint8_t code) {
    state.lastError = code;
    return false;
}

// The block behind a handle for a move, or nullptr with the error recorded.
std::vector<std::uint8_t>* moveBlock(std::uint16_t handle, std::uint32_t offset,
                                     std::uint32_t length, std::uint8_t badHandle,
                                     std::uint8_t badOffset) {
    if (!state.installed) { fail(kNotImplemented); return nullptr; }
    auto found = state.blocks.find(handle);
    if (found == state.blocks.end()) { fail(badHandle); return nullptr; }
    std::uint64_t size = found->second.size();
    // An offset equal to the size passes here, and then only a zero length gets through the next
    // check.
    if (offset > size) { fail(badOffset); return nullptr; }
    // Odd lengths are refused, and the 64-bit sum keeps offset 0xFFFFFFF0 plus length 0x20 from
    // wrapping past the size check.
    if ((length & 1) || std::uint64_t{offset} + length > size) { fail(kBadLength); return nullptr; }
    return &found->second;
}

}  // namespace

void reset() { state = State{}; }
void setInstalled(bool installed) { state.installed = installed; }
void setCapacityKb(std::uint32_t kb) { state.capacityKb = kb; }

bool detect() { return state.installed; }

std::uint16_t largestFreeKb() {
    if (!state.installed) return fail(kNotImplemented), 0;
    // Clamped to 0 when setCapacityKb has dropped the capacity below what is already allocated.
    std::uint32_t free = state.capacityKb > state.allocatedKb ? state.capacityKb - state.allocatedKb : 0;
    if (free == 0) fail(kNoMemory);
    // The answer is 16-bit: 70000 KB free reports 65535.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(free, 0xFFFF));
}

std::uint16_t allocate(std::uint16_t kb) {
    if (!state.installed) return fail(kNotImplemented), 0;
    if (std::uint64_t{state.allocatedKb} + kb > state.capacityKb) return fail(kNoMemory), 0;
    if (state.blocks.size() >= kMaxHandles) return fail(kNoHandles), 0;
    // Takes the lowest unused handle from 1 upward, so 0 stays the failure value and released
    // handles are reused.
    std::uint16_t handle = 1;
    while (state.blocks.count(handle)) ++handle;
    state.blocks.emplace(handle, std::vector<std::uint8_t>(std::size_t{kb} * 1024));
    state.allocatedKb += kb;
    return handle;
}

bool release(std::uint16_t handle) {
    if (!state.installed) return fail(kNotImplemented);
    auto found = state.blocks.find(handle);
    if (found == state.blocks.end()) return fail(kBadHandle);
    state.allocatedKb -= static_cast<std::uint32_t>(found->second.size() / 1024);
    state.blocks.erase(found);
    return true;
}

bool toExtended(const void* source, std::uint32_t length, std::uint16_t handle,
                std::uint32_t offset) {
    auto* block = moveBlock(handle, offset, length, kBadDestinationHandle, kBadDestinationOffset);
    if (!block) return false;
    // Skipped for length 0, which is the only length an empty block accepts.
    if (length) std::memcpy(block->data() + offset, source, length);
    return true;
}

bool fromExtended(std::uint16_t handle, std::uint32_t offset, std::uint32_t length,
                  void* destination) {
    auto* block = moveBlock(handle, offset, length, kBadSourceHandle, kBadSourceOffset);
    if (!block) return false;
    if (length) std::memcpy(destination, block->data() + offset, length);
    return true;
}

std::uint8_t lastError() { return state.lastError; }

}  // namespace platform::xms
