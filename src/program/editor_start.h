#pragma once
#include <string>
#include <vector>

// The editor's start, the same for the program and the browser page: the
// editing and block handlers, the file browser and the start-up configuration
// dialog installed, the command line parsed, then afterCommandLine (the
// program's drawing session; may be empty), the display opened and the editor
// run. Never returns.
[[noreturn]] void startEditor(const std::vector<std::string>& parameters, void (*afterCommandLine)() = nullptr);
