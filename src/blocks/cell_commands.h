#pragma once

// The block commands that change cells in place, each with its menu on the
// two prompt lines: Fill, Replace, Text and Outline. They work on blockRect of
// the current page; the block command runner has taken the undo copy and puts
// the view back afterwards. Esc at a menu or a character prompt changes nothing.

void fillMenu();      // C character, A attribute, F foreground, K background, B both
void replaceMenu();   // K colour (F/B), A, C, R, H, T by the block's top-left cell
void textMenu();      // L, C, R alignment; U, O, I case
void outlineBlock();  // a box in the current attribute, no menu

// The character prompt: the key's character if it can be entered (1-6, 11,
// 12, 14-25, 27-255), F1-F10 the characters of the active set; 0 for Esc.
// Other keys are ignored.
int askCharacter(const char* prompt);
