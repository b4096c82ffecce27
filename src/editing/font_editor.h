#pragma once
#include <cstdint>

// The font editor: the 256 glyphs of the live 8x16 font, edited pixel by
// pixel in an enlarged grid beside a table of all characters. Every change is
// loaded into the VGA at once. Runs in 25 rows with the custom palette and
// font showing (runWithArtworx).
void runFontEditor();

// The selected character; kept from one use of the editor to the next.
extern std::uint8_t fontEditorChar;
void resetFontEditor();  // character 65 (A), as at program start
