#pragma once
#include <memory>
#include <string>

#include "platform/host.h"

// The browser page's display: the emulated screen drawn into the page's
// canvas dot for dot (the raster the window shows), keys, mouse and paste
// from the page's events (web/page.js queues them). A wait for input yields
// to the browser (the program is built with ASYNCIFY), so the editor's loops
// wait as they do on the other displays.
namespace web {

std::unique_ptr<platform::Host> makeWebHost();

// Offers a written file to the user as a download from the page.
void offerDownload(const std::string& path);

// Shows text on the page's status line.
void say(const std::string& text);

// Called when the page asks for a PNG of the current page ("Save PNG"),
// while the program waits for input.
extern void (*pngRequested)();

class WorkKeeper;
// The page's work (web/work_keeper.h), set at start-up: the display looks at
// it at its waits for input, at most a second apart and at once when the
// page is hidden, hands it to the page when it changed, and restores into
// it the work the page offers back.
extern WorkKeeper* keptWork;

// Stores the files this page added, replaced or removed under its home
// folder (settings, recent pictures, pictures opened or saved) in the
// browser's storage.
void keepStorage();

}  // namespace web
