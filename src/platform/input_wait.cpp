/*
 * A buffered key makes waitForInput pump the host once and return; otherwise the host is waited
 * on.
 */
#include "platform/input_wait.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace platform {

void waitForInput(int timeoutMs) {
    if (keyboard::buffered() > 0) {
        pump();
        return;
    }
    waitForHost(timeoutMs);
}

void waitForRelease(int timeoutMs) { waitForHost(timeoutMs, true); }

}  // namespace platform
