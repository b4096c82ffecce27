#pragma once
#include <string>
#include <string_view>

// Lines the editor has to say once its screen is back, after a load or a
// dialog that ends in a redraw. The main loop shows the first waiting line
// on the bottom prompt row after its next redraw; it stays until the canvas
// window is drawn again (the next key or mouse action that changes or
// scrolls the picture; a cursor move alone leaves it), and the next line
// waiting shows then.

// Queues a line (pipe-code text). At most kMaxNotices wait; more are dropped.
inline constexpr int kMaxNotices = 9;
void noticeAfterRedraw(std::string text);
// Shows the first waiting line and forgets it; false when none waited.
bool showWaitingNotice();
void resetNotices();

// A line on the bottom prompt row while the cursor stays in the picture,
// until the canvas window is drawn again. A display that shows only part
// of the screen (a short terminal) keeps the row in view meanwhile.
void writeMessageLine(std::string_view text);
