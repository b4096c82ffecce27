#pragma once
#include <cstdint>
#include "core/block_state.h"

// The floating block: a copied or moved block lifted into ScratchCanvas
// (lines 1 to blockRect.height, columns 1 to blockRect.width) that follows the
// cursor until it is put down, its four flips, and the one-step undo of block
// commands.

// Copies the blockRect cells of the page into the floating block.
void liftCells();
// Writes the floating block onto the page with its top-left cell at (column,
// line), cut off at the canvas edges; in below mode only onto spaces.
void placeCells(int column, int line);

// The flips of the floating block; each toggles its flag in blockFlips.
void flipBlockX();     // reverses every line
void mirrorBlockX();   // flipBlockX, and each character through the horizontal table
void flipBlockY();     // reverses every column
void mirrorBlockY();   // flipBlockY, and each character through the vertical table

// Block menu C (copy) and M (move; the caller erases the source after it):
// blockState 2, the view one line shorter, the cursor back on the block's
// top-left corner and the move prompt on the bottom line.
void liftBlock(bool copyMode);
// A key while the block floats (mainKey), one the cursor movement did not take.
void floatingBlockKey();
// Writes the floating block at the cursor (placeCells), pulls the view back
// into the canvas, waits for the mouse button to go up and drops waiting keys.
void placeBlock();
// Enter, S in move mode, or a mouse click: back to editing with the block
// placed at the cursor.
void endFloating();

// Alt+R: the current page back as it was before the last block command, once.
void undoBlockCommand();
