#pragma once
#include <cstddef>
#include "platform/heap.h"

namespace platform {

// The emulated PC back to power-on: video, VGA, keyboard, mouse, extended
// memory, a heap of heapCapacity bytes, and a disk without a failing place
// (platform/failing_reads.h). The display host and the DOS layer's files are
// left as they are. The test fixtures' machine reset;
// a new platform service with state adds its reset here.
void resetMachine(std::size_t heapCapacity = heap::kDefaultCapacity);

}  // namespace platform
