#include <string>
#include <vector>
#include "blocks/block_selection.h"
#include "core/startup.h"
#include "editing/command_dispatch.h"
#include "settings/config_dialog.h"

// Subsystems that plug handlers into the main loop (keyHandlers) or into
// start-up (startupConfiguration) install them here, before runEditor.
int main(int argc, char** argv) {
    installEditingHandlers();
    installBlockHandlers();
    startupConfiguration = startupConfigDialog;
    parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    startHost();
    runEditor();
}
