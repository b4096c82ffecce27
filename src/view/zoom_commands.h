#pragma once

// The zoom of the displays that draw the screen's raster (the window, the
// browser page; platform/video.h), and the whole picture at once.
//
// Alt+] zooms in (2x, 3x: the screen enlarged around the cursor, which the
// zoom follows); Alt+[ zooms out, and at 1x shows the whole picture of the
// page with the box the canvas window shows (view/picture_overview.h): as
// dots where the display draws the raster, as half blocks in the cells
// (the terminal). There the cursor keys move the box (PgUp, PgDn, Home and
// End by its height and to the ends), and Enter, Esc or Alt+[ go back to
// the picture at the box.
void zoomIn();
void zoomOut();
void showWholePicture();
