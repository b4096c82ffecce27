#pragma once
#include <cstdint>

// Extended memory (XMS driver) of the emulated PC: handles over host memory,
// with a capacity so that a machine with exactly N KB free can be emulated.
namespace platform::xms {

void reset();                          // installed, default capacity, nothing allocated
void setInstalled(bool installed);
void setCapacityKb(std::uint32_t kb);  // total extended memory

bool detect();                         // INT 2Fh AX=4300h answers 80h
std::uint16_t largestFreeKb();         // function 08h
std::uint16_t allocate(std::uint16_t kb);   // function 09h: handle, 0 on failure
bool release(std::uint16_t handle);    // function 0Ah
// Function 0Bh in either direction; false (and lastError set) for a bad handle
// or a range outside the block.
bool toExtended(const void* source, std::uint32_t length, std::uint16_t handle,
                std::uint32_t offset);
bool fromExtended(std::uint16_t handle, std::uint32_t offset, std::uint32_t length,
                  void* destination);
std::uint8_t lastError();              // BL of the last failed call

}  // namespace platform::xms
