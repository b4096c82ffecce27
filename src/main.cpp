#include <string>
#include <vector>
#include "blocks/block_selection.h"
#include "core/startup.h"
#include "editing/command_dispatch.h"

// Subsystems that plug handlers into the main loop (keyHandlers) or into
// start-up (startupConfiguration) install them here, before runEditor.
int main(int argc, char** argv) {
    installEditingHandlers();
    installBlockHandlers();
    parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    startHost();
    runEditor();
}
