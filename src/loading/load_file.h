#pragma once
#include <string>
#include <string_view>

// The file every reader works on: opened by loadFile, positioned at offset 0
// when the reader starts, closed by loadFile after it. -1 while no load runs.
extern int loadHandle;
void resetLoadFile();   // no load file open (the handle is forgotten, not closed)

// Reads up to count bytes from the load file at its current offset; answers
// how many came (fewer at the end of the file). A failed read is a run-time
// error.
int readLoadBytes(void* buffer, int count);
// Length of the load file, and moving to an offset in it; failures are
// run-time errors.
long loadFileSize();
void seekLoadFile(long offset);

// Loads a picture, palette or font file into the current page. A name with
// wildcards (and no directory) opens the file browser. The reader is chosen
// by the name's extension unless formatKey is given. False when no file was
// read (nothing is reported in words).
bool loadFile(const std::string& name, std::string_view formatKey = {});

// The file browser as the loader calls it: answers the chosen file name, or
// an empty text when the user left it without a choice. Set by the browser;
// while no browser is installed a wildcard name loads nothing.
extern std::string (*loadFileBrowser)();
