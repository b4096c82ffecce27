#include "platform/host.h"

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

void waitForHost(int timeoutMs) {
    if (!activeHost || activeHost->closed()) throw HostClosed{};
    activeHost->present();
    activeHost->poll(timeoutMs > 0 ? timeoutMs : 1);
}

bool hostClosed() { return !activeHost || activeHost->closed(); }

}  // namespace platform
