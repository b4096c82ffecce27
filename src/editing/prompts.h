#pragma once
#include <cstdint>

// The small interactive commands of the editor: the colour selection screen,
// the quick colour strip, search, character entry, the page switch and the
// quit prompt. Each runs to completion inside one key event of the main loop.

void selectColours();      // full-screen foreground/background chooser
void quickPalette();       // colour strip over the canvas, arrows step the colours
void searchText();         // case-insensitive forward search from just after the cursor
void enterCharacter();     // the next key's character becomes typedChar
void switchPage(int page); // 1..9 directly; 0 asks for the page on the prompt row
void confirmQuit();        // sets quitRequested on Y or Enter; S saves first

// The quit prompt's "save first" answer: prepares the whole page for saving,
// runs the save dialog and answers true once a file name was accepted
// (saveWholePage, installed with the editing handlers at start-up); while it
// is empty, "S" answers as "N".
extern bool (*saveBeforeQuit)();
