#include <string>
#include <vector>
#include "platform/dos.h"
#include "program/batch_convert.h"
#include "program/editor_start.h"
#include "program/startup.h"
#include "session/join_command.h"
#include "session/serve_command.h"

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
