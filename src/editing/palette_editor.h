#pragma once

// The palette editor: the red, green and blue levels of the 16 text colours,
// edited in the live palette and loaded into the VGA after every change.
// Runs in 25 rows with the custom palette and font showing (runWithArtworx).
void runPaletteEditor();
