#pragma once
#include <string>
#include <vector>
#include "letters/letter_setting.h"
#include "loading/tdf_reader.h"
#include "platform/cell.h"

// Block letters on the canvas. Ctrl+L opens the font chooser
// (letters/font_chooser.h); once a font is chosen, typing sets each letter
// with its top-left corner at the cursor and moves the cursor on by the
// letter's width and the font's letter spacing; Space moves on by a space's
// width, Enter goes to a new row of letters below (at the column the row
// started), Backspace takes back the last letter (or space or new row),
// Esc ends the letters. Other keys work as always; after the cursor was
// moved, the next letter starts a new row there.
//
// The letters are ordinary cells written on the page: the change history
// finds them (each word, the letters typed between two other keys, is one
// step), a drawing session sends them, and letters past the picture's edge
// grow the picture as typing does.

// What the letters are set with; the chooser fills it in.
struct LetterChoice {
    LetterFont font;
    OutlineStyle style = OutlineStyle::Single;
};

// Starts the letters with the choice, at the cursor.
void startLetters(LetterChoice choice);
bool lettersActive();
// The font in use (lettersActive only).
const LetterChoice& letterChoice();

// The tool's key hooks (the main loop's KeyHandlers): taken before the
// drawing tools' own, which they call for every key they leave.
void installLetterHandlers();

// The letters off, nothing remembered. Part of resetAll.
void resetLetterTool();

// The chooser's remembered text and place between two openings.
struct ChooserMemory {
    std::string text = "Tessary";
    int selected = 0;
    OutlineStyle style = OutlineStyle::Single;
};
ChooserMemory& chooserMemory();
