#include <string>
#include <vector>
#include "blocks/block_selection.h"
#include "console/dialog_loop.h"
#include "loading/file_browser.h"
#include "loading/load_file.h"
#include "platform/dos.h"
#include "program/batch_convert.h"
#include "program/command_dispatch.h"
#include "program/startup.h"
#include "program/main_loop.h"
#include "session/joined_session.h"
#include "session/serve_command.h"
#include "settings/config_dialog.h"

// Subsystems that plug handlers into the main loop (keyHandlers) or into
// start-up (startupConfiguration) install them here, before runEditor.
int main(int argc, char** argv) {
    platform::dos::ignoreFileSizeSignal();
    const std::vector<std::string> parameters(argv + 1, argv + argc);
    if (isServeCommandLine(parameters)) runServeCommand(parameters);
    if (isConversionCommandLine(parameters)) runConversion(parameters);
    installEditingHandlers();
    installBlockHandlers();
    loadFileBrowser = browseFiles;
    startupConfiguration = startupConfigDialog;
    moreSyntaxLines = serveSyntaxLines;
    parseCommandLine(parameters);
    if (!commandLine.joinHost.empty()) {
        const std::string why = joinSession(commandLine.joinHost, commandLine.joinPort, commandLine.joinHandle);
        if (!why.empty()) exitProgram(3, "Tessary cannot join the session: " + why + ".\n");
        // The canvas as wide as the picture (as far as the editor goes).
        commandLine.optionColumns = sessionPictureWidth() > 80 ? 160 : 80;
        startupSession = [] {
            showJoinedPicture();
            setOutsideEvents(sessionStepInDialog);
        };
        sessionStep = stepJoinedSession;
        leaveSession = leaveJoinedSession;
    }
    startHost();
    runEditor();
}
