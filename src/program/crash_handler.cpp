#include "program/crash_handler.h"
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "platform/dos.h"
#include "platform/file_replace.h"
#include "platform/host.h"
#include "platform/video.h"

namespace {

constexpr int kDumpBytes = 4000;   // 80 x 25 Cells, character then attribute
constexpr char kDumpName[] = "FAILSCRN.BIN";
volatile std::sig_atomic_t crashing = 0;

constexpr const char* kSavedMessage =
    "an Unknown error has accoured.\n"
    "\n"
    "i have saved a file called FAILSCRN.BIN in the current directory.\n"
    "it contains a screen shot of the screen BEFORE Tessary was exited.\n"
    "\n"
    "please send an EMAIL to tessary-bugs@example.org and describe how/where\n"
    "Tessary was killed. DO NOT ATTACH ANY FILES. i may however ask you\n"
    "for the generated file so please keep it for a while if you could.\n"
    "use the subject \"Tessary bUG rEPORT\" or your mail will auto-\n"
    "matically be filtered out.:(\n"
    "\n"
    "thanks lots.\n";

// When the dump could not be written there is nothing to keep or ask for.
constexpr const char* kUnsavedMessage =
    "an Unknown error has accoured.\n"
    "\n"
    "i could not save the file FAILSCRN.BIN in the current directory,\n"
    "so there is no screen shot of the screen BEFORE Tessary was exited.\n"
    "\n"
    "please send an EMAIL to tessary-bugs@example.org and describe how/where\n"
    "Tessary was killed.\n"
    "use the subject \"Tessary bUG rEPORT\" or your mail will auto-\n"
    "matically be filtered out.:(\n"
    "\n"
    "thanks lots.\n";

// Only async-signal-safe calls: this also runs inside a signal handler. The
// dump is a new regular file renamed over the name (never written through a
// link, a FIFO or a second name of another file), so it cannot block.
bool writeDump() {
    return platform::file_replace::writeDumpFile(kDumpName, platform::video::textMemory(), kDumpBytes);
}

void writeOut(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, text, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        text += put;
        left -= static_cast<std::size_t>(put);
    }
}

void restoreHost() {
    if (platform::Host* host = platform::host()) host->shutdown();
}

extern "C" void onFatalSignal(int) {
    if (crashing) _exit(1);
    crashing = 1;
    const bool saved = writeDump();
    restoreHost();
    writeOut(crashMessage(saved));
    _exit(1);
}

void onTerminate() { crashHandler(); }

}  // namespace

const char* crashMessage(bool savedScreen) { return savedScreen ? kSavedMessage : kUnsavedMessage; }

void armCrashHandler() {
    std::set_terminate(onTerminate);
    // An alternate stack lets the handler run after a stack overflow.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
}

void crashHandler() {
    if (crashing) _exit(1);
    crashing = 1;
    const bool saved = writeDump();
    platform::video::setMode(3);
    restoreHost();
    std::fflush(stdout);
    writeOut(crashMessage(saved));
    if (canvasWidth > 0) freeCanvas();
    if (xmsPagesActive) freePages(settings.xmsPages);
    _exit(1);
}
