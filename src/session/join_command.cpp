#include "session/join_command.h"
#include "console/dialog_loop.h"
#include "core/command_line.h"
#include "program/command_dispatch.h"
#include "program/main_loop.h"
#include "program/startup.h"
#include "session/joined_session.h"
#include "session/password_file.h"
#include "session/session_screen.h"

std::string joinFromCommandLine() {
    std::string password;
    if (!commandLine.joinPasswordFile.empty())
        if (std::string why = readPasswordFile(commandLine.joinPasswordFile, password); !why.empty()) return why;
    if (std::string why = joinSession(commandLine.joinHost, commandLine.joinPort, commandLine.joinHandle, password,
                                      commandLine.joinPicture);
        !why.empty())
        return why;
    // The canvas as wide as the picture (as far as the editor goes).
    commandLine.optionColumns = sessionPictureWidth() > 80 ? 160 : 80;
    startupSession = [] {
        showJoinedPicture();
        setOutsideEvents(sessionStepInDialog);
    };
    sessionStep = stepJoinedSession;
    leaveSession = leaveJoinedSession;
    sessionChat = chatInSession;
    showSessionOnScreen();
    return {};
}
