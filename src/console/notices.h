#pragma once
#include <string>

// Lines the editor has to say once its screen is back, after a load or a
// dialog that ends in a redraw. The main loop shows the first waiting line
// on the bottom prompt row after its next redraw; it stays until the next
// key or mouse action (whose redraw covers it), and the next line waiting
// shows then.

// Queues a line (pipe-code text). At most kMaxNotices wait; more are dropped.
inline constexpr int kMaxNotices = 9;
void noticeAfterRedraw(std::string text);
// Shows the first waiting line and forgets it; false when none waited.
bool showWaitingNotice();
void resetNotices();
