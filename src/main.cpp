#include <string>
#include <vector>
#include "core/startup.h"
#include "platform/hosts/headless_host.h"

int main(int argc, char** argv) {
    parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    platform::setHost(platform::makeHeadlessHost({}));
    runEditor();
}
