#pragma once
#include <string>
#include "core/canvas.h"
#include "platform/host.h"

// The options the program was started with, as parseCommandLine (start-up)
// read them; the settings take some of them into account when applied.
struct CommandLineOptions {
    int optionColumns = 0;              // 80 or 160; 0 uses Settings.screenColumns
    bool unlimitedMemory = false;       // "MAX"
    bool vgaAllowed = true;             // "NOVGA" clears it
    bool xmsAllowed = true;             // "NOXMS"
    bool mouseAllowed = true;           // "NOMOUSE"
    bool titleAllowed = true;           // "NOTITLE"
    bool skipConfiguration = true;      // "CONFIG" clears it
    int undoMegabytes = 64;             // "UNDO:n", 1..4096: the change history's memory budget
    platform::HostChoice hostChoice = platform::HostChoice::Automatic;  // "WINDOW", "TERMINAL"
    platform::PixelChoice pixelChoice = platform::PixelChoice::Automatic;  // "PIXELS", "NOPIXELS"
    platform::ColourChoice colourChoice = platform::ColourChoice::Automatic;  // "COLORS:16|256|24"
    std::string fileNames[kMaxPages + 1];  // 1..9, as typed, at most 255 characters
    std::string joinHost;               // "JOIN:HOST[:PORT]": draw in a session; empty for none
    unsigned short joinPort = 7437;
    std::string joinHandle;             // "NAME:handle"; empty takes the user's login name
    std::string joinPicture;            // "PICTURE:NUMBER|NAME": which of the session's pictures
    std::string joinPasswordFile;       // "PASSWORD:FILE": the session password's file
    std::string joinOperatorFile;       // "OPERATOR:FILE": a host's operator password's file
};
extern CommandLineOptions commandLine;

// The canvas's line rule as the command line chose it ("MAX").
LineRule canvasLineRule();
