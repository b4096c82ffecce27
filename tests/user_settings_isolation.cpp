// Every test runs with its own empty configuration directory, so a user's
// own settings file (~/.config/tessary/settings) on the machine never takes
// the place of the settings block a test wrote into its copy of the program.
#include <cstdlib>
#include <filesystem>
#include <string>
#include "temporary_directory.h"

namespace {

struct IsolatedConfiguration {
    TemporaryDirectory dir;
    IsolatedConfiguration() { ::setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1); }
};

const IsolatedConfiguration isolated;

}  // namespace
