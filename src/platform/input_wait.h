#pragma once

namespace platform {

// Blocks until input arrives or timeoutMs pass; presents first. Every loop
// that waits for a key or the mouse calls this between its polls, so an idle
// editor uses no CPU and the screen is up to date whenever the program waits.
// A key already in the buffer answers at once, without presenting (typed-ahead
// or pasted keys are handled before the screen is shown again). Throws
// HostClosed (host.h) when no input can ever arrive.
void waitForInput(int timeoutMs);

}  // namespace platform
