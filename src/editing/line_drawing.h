#pragma once
#include <cstdint>

// Line drawing mode: the arrow keys draw box characters as the cursor moves,
// joining the strokes already on the canvas.

// Direction of the previous arrow move made in line mode: 0 none, 1 down,
// 2 up, 3 left, 4 right. Not persisted.
extern std::uint8_t lastLineDirection;
void resetLineDrawing();   // no previous direction

// Arms and directions share one coding.
enum LineDirection : std::uint8_t { NoDirection = 0, Downward = 1, Upward = 2, Leftward = 3, Rightward = 4 };

// The line style (1 single, 2 double horizontal, 3 double vertical, 4 double)
// that the function-key set in use chooses.
int currentLineStyle();

// Gives the cell under the cursor an arm (1 down, 2 up, 3 left, 4 right),
// joined with the strokes it already has; cameFrom is the direction of the
// move before (coded as lastLineDirection). The cell takes currentAttr.
void joinLine(int arm, int cameFrom);
