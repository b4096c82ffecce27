#pragma once

// The one rule that keeps the view and the cursor inside the canvas: the
// scroll within 0..canvasWidth-80 and 0..canvasLines-visibleRows, the cursor
// within the window (1..80, 1..visibleRows) and on a cell of the canvas. The
// cursor keeps its canvas cell when that cell exists (the window scrolls to
// it); else it goes to the nearest one. The main loop applies it at the end
// of every event and before a typed character lands, a block command when it
// returns, so no command starts from (or writes through) a cursor outside.
// True when it had to change the view.
bool keepViewInCanvas();
