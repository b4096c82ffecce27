#pragma once
#include <string>
#include <string_view>
#include "loading/load_handle.h"


// Loads a picture, palette or font file into the current page. A name with
// wildcards (and no directory) opens the file browser. The reader is chosen
// by the name's extension unless formatKey is given. False when no file was
// read (nothing is reported in words).
bool loadFile(const std::string& name, std::string_view formatKey = {});

// The file browser as the loader calls it: answers the chosen file name, or
// an empty text when the user left it without a choice. Set by the browser;
// while no browser is installed a wildcard name loads nothing.
extern std::string (*loadFileBrowser)();
