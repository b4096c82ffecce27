/*
 * Resets each platform service that keeps state, in a fixed order; only the heap takes an
 * argument, its capacity in bytes.
 */
#include "platform/machine.h"
#include "platform/failing_reads.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/vga.h"
#include "platform/video.h"
#include "platform/xms.h"

namespace platform {

void resetMachine(std::size_t heapCapacity) {
    video::reset();
    vga::reset();
    keyboard::reset();
    mouse::reset();
    xms::reset();
    heap::reset(heapCapacity);
    failing_reads::reset();
}

}  // namespace platform
