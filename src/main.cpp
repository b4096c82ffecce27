#include <string>
#include <vector>
#include "core/command_line.h"
#include "platform/dos.h"
#include "program/batch_convert.h"
#include "program/editor_start.h"
#include "program/letters_command.h"
#include "program/startup.h"
#include "session/join_command.h"
#include "session/serve_command.h"

namespace {

// /JOIN: the session's picture in place of the title screen, its changes
// applied and sent from the main loop.
void joinSessionIfAsked() {
    if (commandLine.joinHost.empty()) return;
    if (const std::string why = joinFromCommandLine(); !why.empty()) endRefusedJoin(why);
}

}  // namespace

// The session server and conversions run instead of the editor; subsystems
// that plug handlers into the editor install them in startEditor.
int main(int argc, char** argv) {
    platform::dos::ignoreFileSizeSignal();
    const std::vector<std::string> parameters(argv + 1, argv + argc);
    if (isServeCommandLine(parameters)) runServeCommand(parameters);
    if (isLettersCommandLine(parameters)) runLettersCommand(parameters);
    if (isConversionCommandLine(parameters)) runConversion(parameters);
    moreSyntaxLines = serveSyntaxLines;
    startEditor(parameters, joinSessionIfAsked);
}
