#pragma once

// The SAUCE record a save appends: pageSauce of the current page completed
// for the chosen save format (date, file size, data and file type, the
// picture's width and lines), after the end-of-file mark, on the open save file.
void writeSauce();
