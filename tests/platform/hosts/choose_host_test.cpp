#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/window_host.h"
#include "platform/hosts/scoped_environment.h"

using namespace platform;

namespace {

// Runs the choice with no display in the environment and standard input
// read from /dev/null (no terminal), restoring both afterwards.
class HostChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
            environment.set(name, nullptr);
        savedStdin_ = dup(STDIN_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        close(null);
    }
    void TearDown() override {
        dup2(savedStdin_, STDIN_FILENO);
        close(savedStdin_);
    }

    ScopedEnvironment environment;
    int savedStdin_ = -1;
};

}  // namespace

TEST_F(HostChoiceTest, PicksWhatCanStart) {
    // No display and no terminal: headless; a forced terminal cannot start.
    EXPECT_NE(dynamic_cast<HeadlessHost*>(makeHost(HostChoice::Automatic).get()), nullptr);
    EXPECT_EQ(makeHost(HostChoice::Terminal), nullptr);
    EXPECT_NE(dynamic_cast<HeadlessHost*>(makeHost(HostChoice::Headless).get()), nullptr);

    // A video driver SDL does not have: no window, and the forced window fails.
    environment.set("SDL_VIDEODRIVER", "no-such-driver");
    EXPECT_NE(dynamic_cast<HeadlessHost*>(makeHost(HostChoice::Automatic).get()), nullptr);
    EXPECT_EQ(makeHost(HostChoice::Window), nullptr);

    // A display that is gone (a stale DISPLAY): SDL would fall back to a driver
    // that shows nothing; there is no window and the choice goes on.
    environment.set("SDL_VIDEODRIVER", nullptr);
    environment.set("DISPLAY", ":9999");
    EXPECT_NE(dynamic_cast<HeadlessHost*>(makeHost(HostChoice::Automatic).get()), nullptr);
    EXPECT_EQ(makeHost(HostChoice::Window), nullptr);

    environment.set("SDL_VIDEODRIVER", "dummy");
    EXPECT_NE(dynamic_cast<WindowHost*>(makeHost(HostChoice::Automatic).get()), nullptr);
    EXPECT_NE(dynamic_cast<WindowHost*>(makeHost(HostChoice::Window).get()), nullptr);
}
