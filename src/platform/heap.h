#pragma once
#include <cstddef>

// The program's conventional-memory heap: a fixed budget, like the free
// memory a DOS program has. The canvas, its scratch twin and the file
// browser's pool are taken from it; "largest free block" answers from it.
// Each thread has its own budget: a conversion's threads each take their share
// (a block goes back to the heap of the thread that took it).
namespace platform::heap {

inline constexpr std::size_t kDefaultCapacity = 560000;
void reset(std::size_t capacity = kDefaultCapacity);
std::size_t largestFree();
void* allocate(std::size_t bytes);     // throws std::bad_alloc past the budget
void release(void* block, std::size_t bytes);

}  // namespace platform::heap
