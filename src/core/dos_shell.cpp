/*
 * Runs a DOS command shell from inside the editor: the current page is stored and the canvas and
 * browser pool are freed first, then they are taken back after the shell returns.
 */
#include "core/dos_shell.h"
#include "console/pipe_text.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "loading/browser_list.h"
#include "platform/dos.h"
#include "platform/video.h"

void shellToDos() {
    if (xmsPagesActive) {
        storePage(currentPage, true);
        freeCanvas();
    }
    // Read before the pool is freed, so that only a pool that was held before the shell is
    // allocated again afterwards.
    const bool poolWasAllocated = browserPoolAllocated();
    freeBrowserPool();
    platform::video::setMode(3);
    platform::video::clearScreen(7);
    showCursor(true);
    platform::dos::writeText("(Type \"EXIT\" to return)\n");
    platform::dos::run("", "");
    if (xmsPagesActive) {
        allocateCanvas(canvasWidth, canvasLines);
        fetchPage(currentPage, true);
    }
    if (poolWasAllocated) allocateBrowserPool();
}
