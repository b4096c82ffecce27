/*
 * Holds the parsed start-up options and maps "MAX" to a canvas line rule.
 */
#include "core/command_line.h"

CommandLineOptions commandLine;

LineRule canvasLineRule() {
    return commandLine.unlimitedMemory ? LineRule::SizedByMemory : LineRule::Standard;
}
