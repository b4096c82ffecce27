#pragma once
#include <string>

// Texts of the editor that name things of the PC it runs on (a drive and its
// folders, the program file that keeps the settings, a command-line option)
// as a display's host shows them. The native program shows the editor's own
// texts (host_wording.cpp); the browser page, which has no drive, no program
// file and no command line, shows its own words (src/web/web_wording.h).
enum class Wording {
    Directory,       // the file browser's folder line: "C:\home\me\art\"
    SettingsPlace,   // the line after the settings were saved, pipe codes
    RoomForMore,     // advice after a picture cut at the canvas's size, pipe codes
    MoreLines,       // the same in a session's size line, pipe codes
    ShellFailed,     // the shell (Alt+J) could not be started, pipe codes
};

// The text shown for one of those texts (native: the editor's own).
std::string hostWording(Wording which, const std::string& native);
