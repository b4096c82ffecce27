#pragma once

namespace platform {

// Blocks until input arrives or timeoutMs pass; presents first. Every loop
// that waits for a key or the mouse calls this between its polls, so an idle
// editor uses no CPU and the screen is up to date whenever the program waits.
// A key already in the buffer answers at once, without presenting (typed-ahead
// or pasted keys are handled before the screen is shown again). Throws
// HostClosed (host.h) when no input can ever arrive.
void waitForInput(int timeoutMs);

// For loops that wait for a mouse button or a shift key to be let go: always
// waits (up to timeoutMs) even while keys are buffered, and takes the mouse
// and shift changes that arrive behind keys the buffer cannot take (see
// Host::pollPastKeys). Throws HostClosed like waitForInput, so a hang-up, a
// terminating signal or the end of a script ends the wait.
void waitForRelease(int timeoutMs);

}  // namespace platform
