#pragma once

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
