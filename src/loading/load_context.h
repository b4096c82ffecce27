#pragma once
#include <string>
#include "core/page_file.h"
#include "loading/stream_state.h"
#include "loading/true_colour.h"
#include "loading/xbin_header.h"

// Everything a load keeps beside the document it reads into: the file, what
// the readers learn about the picture, and their working state. Whoever
// starts a load makes one (the editor's load, each file of a conversion, a
// test) and hands it down by reference; nothing of a load lives anywhere
// else, so loads on several threads share nothing.
struct LoadContext {
    // Set by whoever starts the load.
    // A long load shows its progress on the bottom row and stops at Esc; a
    // conversion, which has no screen, switches that off.
    bool showsProgress = true;
    // The editor's text mode shows XBin fonts of 256 glyphs, 8, 14 or 16
    // lines high; a conversion, where a picture is rendered with its font as
    // stored, takes any font.
    bool xbinAcceptsAnyFont = false;

    // The file every reader works on: opened by readIntoPage, positioned at
    // offset 0 when the reader starts, closed by readIntoPage after it. -1
    // while none is open.
    int handle = -1;

    // What the load found out.
    // How tall the picture is, where it is taller than the canvas: a picture
    // reader that finds lines past the canvas's last one counts them
    // (without drawing there) and sets this to the picture's height in
    // lines. At most the canvas's lines (0 included) means the picture fits.
    int pictureLines = 0;
    // The width of the picture's lines as its file gives it (its SAUCE record
    // or XBin header), 0 when it gives none: set before a picture reader runs.
    // A text stream or binary picture wider than the canvas is read in lines
    // of this width, of which the canvas gets the first columns.
    int pictureColumns = 0;
    // The file ends with a SAUCE record (read into the document's file).
    bool sauceFound = false;
    // The user stopped the load while the lines past the canvas were counted:
    // pictureLines is what was counted by then, the file goes on.
    bool countStopped = false;
    // Why the load refused the file it opened, in words (empty when it did
    // not): a reader that checks the file first (XBin) gives its reason, a
    // failed read its own.
    std::string refusal;
    // The header of the XBin file read (width 0 when none was), and its font
    // as the file stores it (empty when it had none); the font goes on to the
    // document's file.
    XbinHeader xbinHeader;
    StoredFont xbinFont;

    // The readers' working state.
    // True-colour codes choose among 16 background colours (iCE colours), not 8.
    bool trueColourBrightBackgrounds = false;
    TextColourMatcher trueColours;
    // The colour codes' bold and blink where a true-colour code chose colours
    // whose bits differ from them.
    ColourCodeBits colourCodeBits;
    // The text-stream readers' loop; after the load, where it ended.
    StreamReader stream;
};
