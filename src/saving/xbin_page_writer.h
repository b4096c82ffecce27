#pragma once
#include "core/canvas.h"
#include "loading/xbin_reader.h"
#include "saving/save_context.h"

// The save dialog's XBin: the columns of the save's region that lie on the
// canvas (the whole width for a whole page) by its rows, from the scratch
// canvas; the page's palette and font when they are not the standard ones;
// compressed when that makes the file smaller; the non-blink flag while iCE
// colours are on. A font the page got from an XBin file goes back as that
// file stored it (fontToSave). From doc, the current page unless another is given.
void writeXbinPage(SaveContext& save, const Document& doc = editorPage);

// The font to write for the page whose font came from an XBin file that
// stored it as stored (empty: the page's font did not). The editor shows a
// font of 256 glyphs padded to 16 lines, with the program's own glyphs 7-9:
// while every glyph's lines below the stored height are still empty, the
// font is written at that height with the page's glyphs (so an unchanged
// font goes back byte for byte) and the stored glyphs 7-9. A font the editor
// cannot show (512 glyphs, more than 16 lines) goes back as stored. Empty
// (write the page's font as it is) when the page's font no longer fits the
// stored height, or is the standard 8x16 font. shownFont is the page's font.
StoredFont fontToSave(const StoredFont& stored, const std::uint8_t* shownFont = activeFont);
