#pragma once
#include <string>

// The save dialog on the two prompt rows: format, screen preparation (ANSI),
// image ID (source code), file name; then the backup of the previous file,
// the writer, the SAUCE record and the result line.
//
// The new file is written beside the target under a temporary name and takes
// the target's place only when every byte (and the SAUCE record) was written
// and committed to the disk;
// the backup of the previous file is made at that moment too. A failed save
// therefore leaves the previous file and its backups exactly as they were.

// Called with the file's name after the dialog wrote a file (the browser
// page offers it as a download); nullptr: nothing.
extern void (*fileSaved)(const std::string& fileName);

// Save the whole current page: SaveRegion becomes every column and the lines
// down to the last one that holds anything but blank cells; format, screen
// preparation and image ID are to be asked. Hides the cursor.
void prepareWholePageSave();

// Runs the dialog. False when the user cancelled before a file name was
// accepted (nothing written); true once a name was accepted, whether or not
// the writing then succeeded.
bool saveDialog();

// Alt+S: prepareWholePageSave, then saveDialog.
bool saveWholePage();
// The quit prompt's "S": the same, answering true only when the page was
// written. A cancelled or failed save (full disk, unwritable target) keeps
// the editor open with the picture; its failure line has been shown.
bool saveWholePageBeforeQuit();
