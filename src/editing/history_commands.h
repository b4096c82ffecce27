#pragma once
#include <cstdint>
#include "console/keyboard_input.h"

// Ctrl+Z and Ctrl+Y: one step back or forward in the current page's change
// history, said briefly on the prompt row ("Undo: fill", "Nothing to undo").
void undoLastChange();
void redoLastChange();

// The name a key's change is shown with in the history (nullptr: the
// general "change").
const char* changeLabel(const KeyEvent& key);
