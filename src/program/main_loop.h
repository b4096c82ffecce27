#pragma once
#include "console/loop_hooks.h"

// The editor's event loop: redraw what was asked for, wait for a key or the
// mouse, hand keys to the handler for the current blockState, type printable
// characters onto the canvas, and turn mouse motion and clicks into cursor
// movement and block selection.

// A drawing session's step, called while the loop waits (the wait wakes when
// a message arrives): takes what arrived and sends what was drawn. Empty
// without a session.
extern void (*sessionStep)();
// The step from inside a dialog (the dialog loop's outside-events source):
// true when it changed the page shown or what is drawn over it (the others'
// cursors, the chat line, who is in), so the open dialogs are drawn again
// (those that show the canvas or the status bar draw them); the main loop
// draws both once more when the dialog closes.
bool sessionStepInDialog();

// Runs passes until quitRequested is set (runEditor then ends the program
// through orderlyExit).
void mainLoop();
// One pass: redraw, wait for an event, handle it.
void mainLoopPass();
void handleKeyEvent();     // the key just read (keyEvent)
void handleMouseEvent();

// Puts the loop's own steps into loopSteps (installEditingHandlers does, as
// it wires the loop).
void installLoopSteps();
