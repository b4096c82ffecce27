#pragma once

// The function key editor (Alt+K): a box over the editor screen with the list
// of the twenty function-key sets and a table of all 256 characters. Moving in
// one window carries the selection into the other; the set selected last
// becomes the active set. The edited sets are stored on Esc, and the settings
// block written.
void editFunctionKeys();
