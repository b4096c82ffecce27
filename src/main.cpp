#include <string>
#include <vector>
#include "console/dialog_loop.h"
#include "core/command_line.h"
#include "platform/dos.h"
#include "program/batch_convert.h"
#include "program/editor_start.h"
#include "program/main_loop.h"
#include "program/startup.h"
#include "session/joined_session.h"
#include "session/serve_command.h"

namespace {

// /JOIN: the session's picture in place of the title screen, its changes
// applied and sent from the main loop.
void joinSessionIfAsked() {
    if (commandLine.joinHost.empty()) return;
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

}  // namespace

// The session server and conversions run instead of the editor; subsystems
// that plug handlers into the editor install them in startEditor.
int main(int argc, char** argv) {
    platform::dos::ignoreFileSizeSignal();
    const std::vector<std::string> parameters(argv + 1, argv + argc);
    if (isServeCommandLine(parameters)) runServeCommand(parameters);
    if (isConversionCommandLine(parameters)) runConversion(parameters);
    moreSyntaxLines = serveSyntaxLines;
    startEditor(parameters, joinSessionIfAsked);
}
