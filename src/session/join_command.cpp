#include "session/join_command.h"
#include <optional>
#include "console/dialog_loop.h"
#include "core/command_line.h"
#include "platform/outside_work.h"
#include "program/command_dispatch.h"
#include "program/main_loop.h"
#include "program/startup.h"
#include "session/joined_session.h"
#include "session/password_file.h"
#include "session/picture_choice.h"
#include "session/picture_list_dialog.h"
#include "session/session_screen.h"

namespace {

// Among several pictures with none asked for: the list on the screen; Esc
// ends the start as a refused join does, the list printed.
void openChosenPicture() {
    const session::PictureList* list = sessionPicturesToChoose();
    if (!list) return;
    const std::optional<std::uint16_t> index = askForPicture(*list);
    std::string why;
    if (index) {
        why = openSessionPicture(*index);
    } else {
        std::uint16_t none = 0;
        why = choosePicture(*list, {}, none);
        dropJoinedSession();
    }
    if (!why.empty()) endRefusedJoin(why);
}

}  // namespace

void endRefusedJoin(const std::string& why) { exitProgram(3, "Tessary cannot join the session: " + why + ".\n"); }

std::string joinFromCommandLine() {
    std::string password;
    if (!commandLine.joinPasswordFile.empty())
        if (std::string why = readPasswordFile(commandLine.joinPasswordFile, password); !why.empty()) return why;
    std::string operatorPassword;
    if (!commandLine.joinOperatorFile.empty())
        if (std::string why = readPasswordFile(commandLine.joinOperatorFile, operatorPassword); !why.empty()) return why;
    if (std::string why = joinSession(commandLine.joinHost, commandLine.joinPort, commandLine.joinHandle, password,
                                      commandLine.joinPicture, operatorPassword);
        !why.empty())
        return why;
    // The canvas as wide as the picture (as far as the editor goes; as the
    // widest when the picture is still to be chosen).
    commandLine.optionColumns = sessionPictureWidth() > 80 ? 160 : 80;
    startupSession = [] {
        openChosenPicture();
        showJoinedPicture();
        setOutsideEvents(sessionStepInDialog);
    };
    sessionStep = stepJoinedSession;
    platform::setOutsideWork({markSessionArrivals, sessionArrivalsPending});
    leaveSession = leaveJoinedSession;
    sessionKeys = {chatInSession, picturesInSession};
    showSessionOnScreen();
    return {};
}
