#pragma once
#include <string>
#include "saving/save_context.h"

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
// page offers it as a download), and whether the file holds the whole current
// page's picture (not a block, nor a palette or font: the browser page then
// counts the page saved); nullptr: nothing.
extern void (*fileSaved)(const std::string& fileName, bool wholePicture);

// What the dialog is to save: the choices made so far (a format or screen
// preparation of Ask is asked for, the image ID of a source format always is)
// and whether the region is the whole current page rather than a block.
struct SaveRequest {
    SaveChoice choice;
    bool wholePage = false;
};

// Cancelled: the user cancelled before a file name was accepted (nothing
// written); else a name was accepted and the writing failed or succeeded.
enum class SaveOutcome { Cancelled, Failed, Written };

// Save the whole current page: the region is every column and the lines
// down to the last one that holds anything but blank cells; format, screen
// preparation and image ID are to be asked. Hides the cursor.
SaveRequest prepareWholePageSave();

// Save a block of the current page: format, screen preparation and image ID
// are to be asked.
SaveRequest blockSaveRequest(const SaveRegionRect& block);

// Runs the dialog on the request.
SaveOutcome saveDialog(SaveRequest request);

// Alt+S: prepareWholePageSave, then saveDialog.
SaveOutcome saveWholePage();
// The quit prompt's "S": the same, answering true only when the page was
// written. A cancelled or failed save (full disk, unwritable target) keeps
// the editor open with the picture; its failure line has been shown.
bool saveWholePageBeforeQuit();
