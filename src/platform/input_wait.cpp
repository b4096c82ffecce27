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

}  // namespace platform
