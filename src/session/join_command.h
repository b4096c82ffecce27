#pragma once
#include <string>

// `tessary /JOIN:HOST[:PORT] [/NAME:handle] [/PICTURE:N|NAME] [/PASSWORD:FILE]`
// as the command line gave it: reads the password file, joins, makes the
// canvas as wide as the picture and puts the session into the editor (its
// start-up, the main loop's step, the orderly exit, the chat key and the
// screen). Empty on success, else why not. With several pictures and no
// /PICTURE, the start-up shows the list to choose from once the display is
// up (Esc there ends the program as endRefusedJoin).
std::string joinFromCommandLine();

// Ends the program (exit code 3) saying why the session could not be joined.
[[noreturn]] void endRefusedJoin(const std::string& why);
