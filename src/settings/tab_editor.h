#pragma once

// The tab editor (Alt+T): a ruler of 80 canvas columns and a prompt on the two
// bottom screen rows, on which the tab stops are set, cleared, reset, erased,
// inverted and spaced by an increment. The stops change at once; leaving with
// Esc writes the settings block.
void editTabStops();
