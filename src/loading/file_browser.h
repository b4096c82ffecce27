#pragma once
#include <string>

// The file browser (Alt+L, a wildcard name given to the loader or on the
// command line): the directories and picture files of the current directory
// in five columns, an information panel from each file's SAUCE record, a
// full-screen preview (Space) and a name line to type names, masks and
// directories into.
//
// Keys: arrows, Home, End, PgUp, PgDn move; Enter takes the typed or selected
// name (a file ends the browser, a directory is entered, a mask such as
// "*.ANS", "LOGO*" or "..\LOGO*" lists by it, "NAME" finds "NAME.*"); Esc
// leaves without a choice; F3 file information, F4 SAUCE descriptions, F5
// sorting on or off; F9 steps the mask through the picture extensions, F10
// lists by the typed name's start. "/" and "\" both separate directories.
//
// Answers the chosen name (relative to the current directory unless a path
// was typed) or an empty text. The current directory stays where the user
// walked to.
std::string browseFiles();

// The browser opened on a wildcard name from the command line ("*.ANS",
// "art/*.ans", "/home/me/art/LOGO*"): in the name's directory, listing by its
// mask, as if the name had been typed into the browser. Answers as
// browseFiles; an empty text too when the directory cannot be entered.
std::string browseFilesFrom(const std::string& wildcardName);

// Splits a wildcard name into its directory part (left in name; a root or a
// drive root keeps its separator) and its mask, "LOGO*" becoming "LOGO*.*".
// False, and nothing changed, when the name's last part holds no "*" or "?"
// or is longer than a mask (12 characters). "/" and "\" both separate.
bool splitFileMask(std::string& name, std::string& mask);

// No file's SAUCE record shown.
void resetFileBrowser();
