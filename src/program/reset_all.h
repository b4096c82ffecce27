#pragma once

// The one reset list. Every subsystem that owns global state has a reset
// beside that state; resetAll calls them all, in one place (reset_all.cpp).
// Start-up calls it once the settings block is read, and every test fixture
// calls it, so no state leaks from one test into the next.
//
// What it does not touch: the settings block's live copies (settings,
// editorState, the tables: they are what the program was configured with;
// the parts derived from them are rebuilt), the command line, the handlers
// and hooks installed by main, what start-up detected (vgaAvailable), and
// the emulated PC (platform::resetMachine).
void resetAll();

// The start of a command that runs without a display (a conversion, block
// letters, the session server): the program's settings block read (exit
// code 12, said on standard error, when it is missing or damaged), then
// everything reset, page 1 current.
void startWithoutDisplay();

// The joined session's state on this screen (its others, chat, SAUCE), which
// the session sets once joined: the session sits above the program's folders.
extern void (*resetSessionState)();
