#pragma once

// The DOS shell (Alt+J): the canvas memory goes to the child program while
// pages are in extended memory, the display becomes a plain text screen, and
// after the child ends the canvas and the current page come back.
void shellToDos();
