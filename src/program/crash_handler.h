#pragma once

// The run-time error path: uncaught exceptions and fatal signals leave the
// 80x25 text screen in "FAILSCRN.BIN", put the display host back in order,
// print the report text and end the program with code 1.

// Installs the handler for fatal signals and for exceptions that escape
// where nothing can catch them (std::terminate).
void armCrashHandler();

// Ends the program after a run-time error. Never returns.
[[noreturn]] void crashHandler();

// The message printed after a run-time error; savedScreen tells whether
// FAILSCRN.BIN could be written.
const char* crashMessage(bool savedScreen);
