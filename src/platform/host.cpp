/*
 * Holds the one active display host and routes pumping, waits and progress frames to it. setHost
 * swaps hosts under the same mutex that wakeHost takes, so a wake from another thread reaches
 * either the old host or the new one, never a host being shut down. The old host's shutdown runs
 * after the lock is released. waitForHost always presents before it polls, and raises HostClosed
 * when there is nothing to poll.
 */
#include "platform/host.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace platform {
namespace {
using Clock = std::chrono::steady_clock;
std::unique_ptr<Host> activeHost;
// Held while the active host changes and while another thread wakes it.
std::mutex hostChange;
Clock::time_point lastProgress{};  // presentProgress's last frame on the active host
}  // namespace

void setHost(std::unique_ptr<Host> host) {
    std::unique_ptr<Host> old;
    {
        const std::lock_guard lock(hostChange);
        old = std::exchange(activeHost, std::move(host));
    }
    if (old) old->shutdown();
    lastProgress = {};
}

void wakeHost() {
    const std::lock_guard lock(hostChange);
    if (activeHost) activeHost->wake();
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
    const Clock::time_point now = Clock::now();
    // The zero time point means no frame yet, so the first call after setHost presents at once.
    // Any call within 100 ms of the last frame is dropped.
    if (!activeHost || (lastProgress != Clock::time_point{} && now - lastProgress < std::chrono::milliseconds(100)))
        return;
    lastProgress = now;
    activeHost->present();
}

bool hostClosed() { return !activeHost || activeHost->closed(); }

}  // namespace platform
