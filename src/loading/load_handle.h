#pragma once
#include <stdexcept>
#include <string>

// The state of a load is per thread: a conversion loads several files at once.

// The file every reader works on: opened by loadFile, positioned at offset 0
// when the reader starts, closed by loadFile after it. -1 while no load runs.
extern thread_local int loadHandle;
void resetLoadFile();   // no load file open (the handle is forgotten, not closed)

// How tall the picture of the last load is, where it is taller than the
// canvas: a picture reader that finds lines past the canvas's last one counts
// them (without drawing there) and sets this to the picture's height in lines.
// At most canvasLines (0 included) means the picture fits the canvas.
extern thread_local int loadPictureLines;
// The width of the picture's lines as its file gives it (its SAUCE record or
// XBin header), 0 when it gives none: set before a picture reader runs. A
// text stream or binary picture wider than the canvas is read in lines of
// this width, of which the canvas gets the first columns.
extern thread_local int loadPictureColumns;
// The user stopped the load while the lines past the canvas were counted:
// loadPictureLines is what was counted by then, the file goes on.
extern thread_local bool loadCountStopped;
// A long load shows its progress on the bottom row and stops at Esc; a
// conversion, which has no screen, switches that off for its threads.
extern thread_local bool loadShowsProgress;

// A read, seek or length of the load file that failed (an I/O error, a
// file cut meanwhile): the load stops, says why, and the editor goes on.
struct LoadFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Throws LoadFileError: what failed and the system's reason ("read error:
// Input/output error").
[[noreturn]] void loadFileError(const std::string& what);

// Reads up to count bytes from the load file at its current offset; answers
// how many came (fewer at the end of the file). A failed read is a
// LoadFileError.
int readLoadBytes(void* buffer, int count);
// Length of the load file, and moving to an offset in it; failures are
// LoadFileErrors. openFileSize is the length of any open handle, the same way.
long loadFileSize();
long openFileSize(int handle);
void seekLoadFile(long offset);
