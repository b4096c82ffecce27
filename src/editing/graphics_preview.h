#pragma once

// The graphics preview (Alt+V): the whole picture as a miniature in the
// VGA's 320x200 mode with 256 colours. Each cell becomes a column of two
// pixels, upper and lower half of its glyph, each the cell's foreground and
// background mixed in proportion to the glyph's set pixels in that half.
// Lines are rendered progressively from the top while the user scrolls with
// Up/Down/PgUp/PgDn or the mouse; Esc or the right button returns to the
// editor in its previous text mode. The ScratchCanvas is used as the cache of
// rendered pixel lines and is left holding them.
void runGraphicsPreview();
