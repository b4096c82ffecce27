/*
 * Shared start of the editor. The hooks are installed before the command line is parsed, and the
 * optional caller step runs before the host starts and the editor runs.
 */
#include "program/editor_start.h"
#include "blocks/block_selection.h"
#include "loading/file_browser.h"
#include "loading/load_file.h"
#include "program/command_dispatch.h"
#include "program/startup.h"
#include "settings/config_dialog.h"

void startEditor(const std::vector<std::string>& parameters, void (*afterCommandLine)()) {
    installEditingHandlers();
    installBlockHandlers();
    loadFileBrowser = browseFiles;
    startupConfiguration = startupConfigDialog;
    parseCommandLine(parameters);
    if (afterCommandLine) afterCommandLine();
    startHost();
    runEditor();
}
