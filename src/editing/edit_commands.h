#pragma once
#include <cstdint>
#include "editing/text_extent.h"

// The small editing commands of the dispatcher: colours, function-key sets,
// draw modes, Delete, Backspace and Enter with their line join and split,
// and the insertion and removal of whole lines and columns.


// Colour steps on an attribute byte (modulo 256). Without iCE colours the
// foreground runs through 32 states (the blink bit flips at the wrap) and the
// background through 0 to maxBackground; with them both wrap within 0 to 15.
std::uint8_t foregroundDown(std::uint8_t attr);
std::uint8_t foregroundUp(std::uint8_t attr);
std::uint8_t backgroundDown(std::uint8_t attr);
std::uint8_t backgroundUp(std::uint8_t attr);

// Function-key set 1 to 20: activeFkeys and the status bar follow.
void selectFunctionKeySet(int set);

void toggleAttributeDraw();
void toggleCharacterDraw();
void toggleLineDraw();
void toggleInsertMode();
void pickUpCell();  // the cell under the cursor becomes the current Cell

void deleteKey();     // with the forward join in insert mode
void backspaceKey();  // with the backward join in insert mode
void enterKey();      // new line; splits the line in insert mode

void removeCurrentLine();
void insertLineAtCursor();
void removeCurrentColumn();
void insertColumnAtCursor();
