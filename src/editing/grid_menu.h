#pragma once

// Alt+0: the grid and the guides over the canvas window (console/grid_overlay.h)
// chosen on the prompt rows: shown as last chosen or hidden (S, Enter), the
// guides alone, or the guides and a grid of one of the boxes artists use.
void chooseGridAndGuides();
