#pragma once

// The editing command dispatcher: the key tables of the editor while no block
// is being marked, and the undo rule that follows every key.

// Runs the command of mainKey (by its code when its character is 0, by the
// character otherwise), then invalidates the current page's undo copy for
// every key but Alt+G.
void dispatchCommand();

// Puts the main loop's own steps (installLoopSteps), the movement handler and
// this dispatcher into the main loop's table, and the save dialog behind the
// quit prompt's "S".
void installEditingHandlers();

// The chat key (Alt+`) and the pictures key (Alt+full stop) in a drawing session;
// unset without one, when the keys do nothing.
struct SessionKeys {
    void (*chat)() = nullptr;
    void (*pictures)() = nullptr;
};
extern SessionKeys sessionKeys;
