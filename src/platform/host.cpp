#include "platform/host.h"

#include <chrono>

namespace platform {
namespace {
std::unique_ptr<Host> activeHost;
}  // namespace

void setHost(std::unique_ptr<Host> host) {
    if (activeHost) activeHost->shutdown();
    activeHost = std::move(host);
}

Host* host() { return activeHost.get(); }

void pump() {
    if (activeHost) activeHost->poll(0);
}

void waitForHost(int timeoutMs, bool pastKeys) {
    if (!activeHost || activeHost->closed()) throw HostClosed{};
    activeHost->present();
    if (pastKeys)
        activeHost->pollPastKeys(timeoutMs > 0 ? timeoutMs : 1);
    else
        activeHost->poll(timeoutMs > 0 ? timeoutMs : 1);
}

void presentProgress() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last{};
    const Clock::time_point now = Clock::now();
    if (!activeHost || now - last < std::chrono::milliseconds(100)) return;
    last = now;
    activeHost->present();
}

bool hostClosed() { return !activeHost || activeHost->closed(); }

}  // namespace platform
