#pragma once

// The drawing tools' side of the editor: the tool menu (Alt+N), the pen keys
// (Ctrl+D with the first colour, Ctrl+E with the second, Ctrl+O the colour
// picker) and the mouse while a drawing tool is chosen. A press of a mouse
// button runs the whole stroke, shape or fill until the release inside one
// event of the main loop, so the change history keeps it as one step. From
// the keyboard, a pen key puts the pen down (a shape's first corner) and the
// cursor keys move it; the pen key again lifts it (lands the shape).

// Alt+N: the tool menu on the prompt rows.
void chooseTool();

// The main loop's hooks (see KeyHandlers), installed by installPaintHandlers.
bool paintKey();          // mainKey for the drawing tool; true when it took the key
bool paintStrokeKey();    // mainKey draws on with the pen (one step from pen down to the next other key)
bool paintWantsMouse();   // a button the drawing tool acts on is down
bool paintMouse();        // runs a press to its release; false when the tool takes no part

void installPaintHandlers();
void resetPaintInput();   // pen up, upper half. Part of resetAll.
