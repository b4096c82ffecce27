#pragma once

// Marking a block with the keys (Alt+B, then cursor movement) or the mouse
// (press, drag, release), the block and global command menus, and the one
// entry point that runs a block command on the marked rectangle.

// Alt+B (after blockState 1) or the left button pressed while editing (after
// blockState 0): two prompt lines under the view, the anchor at the cursor.
void beginBlockMarking();
// A key while marking (mainKey) that the cursor movement did not take: one of
// S C M E F R O T Esc runs the command, Enter asks for it.
void blockMarkingKey();
// Waits for one of S C M E F R O T Esc and runs it.
void askBlockOption();

// Runs one whole block command (S C M E F R O T, or Esc for none) on the
// rectangle between the anchor and the cursor: takes the undo copy, runs the
// command and puts the view back. Copy and Move return only once the floating
// block has been put down (or dropped), so every block and global command,
// with all it writes on any page, is exactly one call of this function.
void runBlockCommand(char key);
// Alt+G: Fill, Replace or Text on the whole canvas as one block.
void beginGlobalCommand();
// Every cell of blockRect becomes the blank cell.
void eraseBlock();

// Plugs the marking, floating and mouse handlers into the main loop.
void installBlockHandlers();
