#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/window_host.h"

using namespace platform;

namespace {

// Runs the choice with the given display environment and standard input
// read from /dev/null (no terminal), restoring both afterwards.
class HostChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kDisplayVariables) {
            const char* value = std::getenv(name);
            saved_[index(name)] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        savedStdin_ = dup(STDIN_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        close(null);
    }
    void TearDown() override {
        for (const char* name : kDisplayVariables) {
            const auto& value = saved_[index(name)];
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
        dup2(savedStdin_, STDIN_FILENO);
        close(savedStdin_);
    }

    static constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY",
                                                        "SDL_VIDEODRIVER"};
    static std::size_t index(const char* name) {
        for (std::size_t i = 0; i < std::size(kDisplayVariables); ++i)
            if (std::string(name) == kDisplayVariables[i]) return i;
        return 0;
    }

    std::optional<std::string> saved_[std::size(kDisplayVariables)];
    int savedStdin_ = -1;
};

}  // namespace

TEST_F(HostChoiceTest, PicksWhatCanStart) {
    // No display and no terminal: headless; a forced terminal cannot start.
    EXPECT_NE(dynamic_cast<HeadlessHost*>(makeHost(HostChoice::Automatic).get()), nullptr);
    EXPECT_EQ(makeHost(HostChoice::Terminal), nullptr);
    EXPECT_NE(dynamic_cast<HeadlessHost*>(makeHost(HostChoice::Headless).get()), nullptr);

    // A video driver SDL does not have: no window, and the forced window fails.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_NE(dynamic_cast<HeadlessHost*>(makeHost(HostChoice::Automatic).get()), nullptr);
    EXPECT_EQ(makeHost(HostChoice::Window), nullptr);

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    EXPECT_NE(dynamic_cast<WindowHost*>(makeHost(HostChoice::Automatic).get()), nullptr);
    EXPECT_NE(dynamic_cast<WindowHost*>(makeHost(HostChoice::Window).get()), nullptr);
}
