#pragma once
#include <string>

// Loads a picture, palette or font file into the current page. formatOverride
// 0 chooses the reader by the file's extension. False when the file could not
// be read (nothing is reported in words).
bool loadFile(const std::string& path, int formatOverride = 0);
