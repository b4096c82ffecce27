#pragma once
#include <string>
#include <vector>

// The session server's command line:
//   tessary /SERVE[:PORT] [/LISTEN:ADDRESS /PASSWORD:FILE] [/SAVE:MINUTES]
//           [/BACKUP:MINUTES] [/KEEP:COUNT] [/ORIGIN:URL]... FILE...

// True when the parameters start a session server (a "/SERVE" option, with
// or without a port, in any case).
bool isServeCommandLine(const std::vector<std::string>& parameters);

// Reads the settings, runs the server and ends the program with its exit
// code (3 for a bad command line, 12 without a settings block).
[[noreturn]] void runServeCommand(const std::vector<std::string>& parameters);

const std::vector<std::string>& serveSyntaxLines();
