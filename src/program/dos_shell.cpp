/*
 * Runs the DOS command shell from inside the editor and brings the editor back afterwards. While
 * pages are kept in extended memory, the current page is stored and the canvas is freed; the file
 * browser's pool is freed too. The screen becomes the plain text mode 3 for the child. When the
 * child ends, the canvas, the page and the pool are restored. A shell that could not be started
 * leaves a notice for after the editor is drawn again.
 */
#include "program/dos_shell.h"
#include <string>
#include "console/host_wording.h"
#include "console/notices.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "loading/browser_list.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/video.h"

namespace {

std::string startFailureText(const std::string& shell) {
    namespace dos = platform::dos;
    // Read straight after the failed run, before anything else can change it; the two not-found
    // codes share one wording.
    const int error = dos::lastError();
    const std::string reason = error == dos::FileNotFound || error == dos::PathNotFound ? "no such program"
                               : error == dos::AccessDenied ? "not allowed to run it"
                                                            : "DOS error " + std::to_string(error);
    const std::string after = " |04could not be started|08: |07" + reason;
    // The room left for the path is the row's width minus the cells the rest of the message takes
    // once its colour codes are removed, so the shortened path keeps the whole notice on one row.
    const std::size_t room = platform::video::kColumns - pipeToCells("|04The shell " + after).size();
    return hostWording(Wording::ShellFailed, "|04The shell |15" + pipeLiteral(shortenedPath(shell, room)) + after);
}

}  // namespace

void shellToDos() {
    if (xmsPagesActive) {
        storePage(currentPage, true);
        freeCanvas();
    }
    // Remembered before freeing, so the pool is allocated again only if it existed before.
    const bool poolWasAllocated = browserPoolAllocated();
    freeBrowserPool();
    platform::video::setMode(3);
    platform::video::clearScreen(7);
    showCursor(true);
    // A Linux shell knows "exit" only in lower case.
    platform::dos::writeText("(Type \"exit\" to return)\n");
    const platform::Host* display = platform::host();
    if (display && !display->childShownHere())
        platform::dos::writeText("The shell runs in the terminal Tessary was started from; this window waits.\n");
    // A negative result means the shell never ran.
    if (platform::dos::run("", "") < 0) noticeAfterRedraw(startFailureText(platform::dos::shellProgram()));
    // The canvas has to exist again, at its old size, before the stored page can be fetched back
    // into it.
    if (xmsPagesActive) {
        allocateCanvas(canvasWidth, canvasLines);
        fetchPage(currentPage, true);
    }
    if (poolWasAllocated) allocateBrowserPool();
}
