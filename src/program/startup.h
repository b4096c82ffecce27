#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "core/canvas.h"
#include "core/command_line.h"

// From the first instruction to the main loop and back out: the command line,
// the start-up checks and allocations, the orderly exit and the DOS shell.

// The configuration dialog in its start-up form ("CONFIG"), filled in by the
// settings dialogs. Without it a "CONFIG" run ends at once.
extern void (*startupConfiguration)();
// A drawing session's part of start-up, in place of the title screen: the
// session's picture onto the page (the pages are ready). Its leave, first
// thing of the orderly exit: what was drawn goes out before the program ends
// (a line to say after the end when it could not). Both empty without a
// session.
extern void (*startupSession)();
extern std::string (*leaveSession)();

// Parses the parameters (without the program name). Shows the syntax help
// and ends with code 0 for "?" and unknown options; "CFG" on an executable
// without a valid settings block appends one and ends with code 0.
void parseCommandLine(const std::vector<std::string>& parameters);
void printBanner();
void printSyntaxHelp();
// The syntax of the ways to run the program that sit above it (the session
// server), printed after its own; main sets it.
extern const std::vector<std::string>& (*moreSyntaxLines)();

// Appends a new settings block to the program (the "CFG" run of a program
// without one): the palette and font of mode 3, with the program's own glyphs.
bool createDefaultSettingsBlock();

// Opens the display host the command line asked for (or the one that fits);
// a forced host that cannot start is reported plainly and ends with code 10.
void startHost();

// Sets everything up for editing, or ends the program with 10, 11 or 12.
void initialise();
void progressStep();
// The current look and the one Ctrl+R resets to: the settings block's palette and font.
void takeLookFromSettings();
void loadCommandLineFiles();
// Writes the settings back and ends with code 0 after the exit screen; a
// failed write is said in one line, and so, with tellSettingsPlace (the
// configuration run of "CONFIG"), is where the settings are kept.
[[noreturn]] void orderlyExit(bool tellSettingsPlace = false);

// Ends the program: puts the display host away first, then prints message
// (on standard output, if not empty) and exits with code.
[[noreturn]] void exitProgram(int code, std::string_view message = {});

// initialise, then the main loop until the user quits or the display host
// goes away (both end as an orderly exit); a run-time error ends in the
// crash handler. Never returns.
[[noreturn]] void runEditor();

// Writes text and a line end on standard output.
void writeLine(std::string_view text);
