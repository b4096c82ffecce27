#include <string>
#include <vector>
#include "core/startup.h"
#include "editing/command_dispatch.h"

// Subsystems that plug handlers into the main loop (keyHandlers) or into
// start-up (startupConfiguration) install them here, before runEditor.
int main(int argc, char** argv) {
    installEditingHandlers();
    parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    startHost();
    runEditor();
}
