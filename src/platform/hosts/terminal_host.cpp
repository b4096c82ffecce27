#include "platform/hosts/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/hosts/terminal_cell_renderer.h"
#include "platform/hosts/terminal_input.h"
#include "platform/hosts/terminal_sgr.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/video.h"

namespace platform {
namespace {

using namespace terminal;
using Clock = std::chrono::steady_clock;

// Terminal modes for the session: alternate screen, no autowrap (so the last
// cell of the last row does not scroll), hidden cursor, bracketed paste
// (pasted text is typed, never taken as keys), application keypad (the numeric pad
// keys come apart from the main ones), xterm's modifyOtherKeys and the kitty
// keyboard protocol (Ctrl+I apart from Tab, Ctrl with the numeric pad).
constexpr char kEnterModes[] =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h\x1b=\x1b[>4;2m\x1b[>1u\x1b[0m\x1b[2J";
// Mouse reports with motion in SGR form, unless the mouse is off (/NOMOUSE):
// then the terminal's own text selection works.
constexpr char kMouseModes[] = "\x1b[?1003h\x1b[?1006h";
// With the mouse: does the terminal know SGR-pixel reports (mode 1016)? And
// always: how large is a cell in pixels (for the mouse's half cells and the
// pixel renderer)? Terminals that know neither question ignore them.
constexpr char kPixelMouseQuestion[] = "\x1b[?1016$p";
constexpr char kCellSizeQuestion[] = "\x1b[16t";
constexpr char kPixelMouseOn[] = "\x1b[?1016h";
// CAN first: it ends an escape sequence cut off by a crash mid-frame.
constexpr char kLeaveModes[] =
    "\x18\x1b[<u\x1b[>4m\x1b>\x1b[?2004l\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// Time after a lone ESC (or another cut-off sequence) before it is taken as
// it stands, and how long a key stays "down" for the raw keyboard hook and
// the shift flags (terminals report no key releases).
constexpr int kEscapeWaitMs = 25;
constexpr int kKeyHoldMs = 30;
// A paste whose end mark has not come after this pause ends as it stands.
constexpr int kPasteWaitMs = 1000;
// While a paste is typed, frames at most this often (the program would
// otherwise present after every few keys).
constexpr int kPasteFrameMs = 50;
// Polls that do not wait, answered from input already decoded, between two
// looks at the terminal.
constexpr int kQuickPolls = 256;
constexpr int kBiosBufferSize = 16;

volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gTerminated = 0;
volatile sig_atomic_t gContinued = 0;
int gWakeFd = -1;

void wake() {
    if (gWakeFd >= 0) {
        int saved = errno;
        char b = 0;
        ssize_t ignored = ::write(gWakeFd, &b, 1);
        (void)ignored;
        errno = saved;
    }
}

void onResize(int) { gResized = 1; wake(); }
void onTerminate(int) { gTerminated = 1; wake(); }
void onContinue(int) { gContinued = 1; wake(); }
void onStop(int);

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The screen print-out at shutdown goes through a fixed buffer that flushes
// to the terminal: it may run in a signal handler and must not allocate.
struct FixedSink {
    int fd;
    char buf[8192];
    std::size_t used = 0;
    void put(const char* p, std::size_t n) {
        if (used + n > sizeof buf) flush();
        std::memcpy(buf + used, p, n);
        used += n;
    }
    void flush() {
        writeAll(fd, buf, used);
        used = 0;
    }
};

// A row of texts, each in its attribute, over the frame's last row.
std::array<Cell, video::kColumns> lastRowOf(std::initializer_list<std::pair<std::string, std::uint8_t>> parts) {
    std::array<Cell, video::kColumns> row;
    row.fill(Cell{' ', 0x07});
    std::size_t x = 0;
    for (const auto& [text, attribute] : parts)
        for (const char c : text)
            if (x < row.size()) row[x++] = Cell{static_cast<std::uint8_t>(c), attribute};
    return row;
}

bool blankForPrintOut(const Shown& s, std::uint32_t black) {
    return (s.ch == U' ' || s.ch == U'\u00A0') && s.bg == black;
}

class TerminalHost;
TerminalHost* gActive = nullptr;

constexpr int kSignals[] = {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGCONT, SIGTSTP};
constexpr int kSignalCount = static_cast<int>(std::size(kSignals));
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
// The other signals whose default action ends the process (the real-time
// ones too, see endingSignal): they end the editor as SIGTERM does, in order
// and with the terminal put back. SIGPIPE and SIGXFSZ should not end an
// editor at all: a write to a closed pipe or past the file-size limit fails
// as a write. Each is claimed only while nobody else handles or ignores it.
constexpr int kEndingSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGSTKFLT
                                  SIGSTKFLT,
#endif
#ifdef SIGPWR
                                  SIGPWR,
#endif
};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
bool endingSignal(int sig) {
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) return true;
    return std::find(std::begin(kEndingSignals), std::end(kEndingSignals), sig) != std::end(kEndingSignals);
}
bool ignoredSignal(int sig) {
    return std::find(std::begin(kIgnoredSignals), std::end(kIgnoredSignals), sig) != std::end(kIgnoredSignals);
}
void onFatal(int sig);
void restoreAtExit();

// The terminal session: the terminal's modes, the signals, the input and
// the size; frames are drawn by the renderer and their bytes written out
// here, with the cursor's visibility and shape.
class TerminalHost : public Host {
public:
    TerminalHost(int inFd, int outFd, bool mouseReports, std::unique_ptr<TerminalRenderer> renderer,
                 ColourChoice colours)
        : inFd_(inFd), outFd_(outFd), mouseReports_(mouseReports), askColours_(colours == ColourChoice::Automatic),
          renderer_(std::move(renderer)) {
        // The colours: as chosen, else as COLORTERM says, else 256 until the
        // terminal answers that it takes 24-bit colour (enterTerminal asks).
        size_.colours = colours == ColourChoice::Direct    ? ColourDepth::Direct
                        : colours == ColourChoice::Cube256 ? ColourDepth::Cube256
                        : colours == ColourChoice::Ansi16  ? ColourDepth::Ansi16
                                                           : depthFromColorterm(std::getenv("COLORTERM"));
        askColours_ = askColours_ && size_.colours != ColourDepth::Direct;
        cp437::utf8(0);  // build the tables now, not in a signal handler
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) fds[0] = fds[1] = -1;
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
        haveTermios_ = ::tcgetattr(inFd_, &original_) == 0;
        if (gActive) gActive->shutdown();
        gActive = this;
        gWakeFd = wakeWrite_;
        gResized = 0;
        gTerminated = 0;
        gContinued = 0;
        installSignals();
        static bool atexitRegistered = false;
        if (!atexitRegistered) {
            std::atexit(restoreAtExit);
            atexitRegistered = true;
        }
        enterTerminal();
        readSize();
        askRenderer();
    }

    ~TerminalHost() override {
        shutdown();
        if (wakeRead_ >= 0) ::close(wakeRead_);
        if (wakeWrite_ >= 0) ::close(wakeWrite_);
    }

    void present() override;
    void poll(int timeoutMs) override { pollInput(timeoutMs, false); }
    void pollPastKeys(int timeoutMs) override { pollInput(timeoutMs, true); }
    void suspend() override;
    void resume() override;
    void shutdown() override;
    bool closed() const override { return closed_ || gTerminated; }
    void wake() override {
        char b = 0;
        if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, &b, 1);
    }

    // Puts the terminal back without touching anything else; safe in a
    // signal handler.
    void restoreTerminal() {
        if (!inTerminal_.exchange(false)) return;
        writeAll(outFd_, kLeaveModes, sizeof kLeaveModes - 1);
        if (haveTermios_) ::tcsetattr(inFd_, TCSAFLUSH, &original_);
    }

private:
    void enterTerminal();
    void askRenderer();
    void takeAnswers();
    void takeTerminalBack();
    void installSignals();
    void restoreSignals();
    void readSize();
    void handleSignals();
    void pollInput(int timeoutMs, bool pastKeys);
    int inputWait(int timeoutMs, bool pastKeys, Clock::time_point now);
    void waitForInput(int waitMs);
    void readInput();
    void deliver(const InputEvent& e);
    void deliverMouse(const InputEvent& e);
    void releaseKey();
    bool canTakeKey() const;
    bool deliverable(bool pastKeys);
    void deliverPending(bool pastKeys);
    bool holdFrameForPaste();
    void showNotice();
    void showScreen();
    void showCursor(const ScreenState::Cursor& cursor);
    void hideCursor();
    std::array<Cell, video::kColumns> pasteProgress() const;
    std::array<Cell, video::kColumns> noteRow() const;
    void printScreen();
    bool tooSmall() const;

    int inFd_, outFd_;
    bool mouseReports_;
    bool askColours_;  // whether the terminal is asked if it takes 24-bit colour
    std::unique_ptr<TerminalRenderer> renderer_;
    int wakeRead_ = -1, wakeWrite_ = -1;
    termios original_{};
    bool haveTermios_ = false;
    std::atomic<bool> inTerminal_{false};
    std::atomic<bool> shutDown_{false};
    bool closed_ = false;
    bool suspended_ = false;
    struct sigaction savedSignals_[kSignalCount]{};
    struct sigaction savedFatal_[std::size(kFatalSignals)]{};
    bool fatalInstalled_[std::size(kFatalSignals)]{};
    struct sigaction savedOther_[NSIG]{};   // ending and ignored signals, by number
    bool otherInstalled_[NSIG]{};

    TerminalSize size_;

    // What the terminal shows: the screen through the renderer, or the
    // notice that it is too small; the cursor's visibility and shape.
    bool repaint_ = true;
    bool noticeShown_ = false;
    bool textShown_ = false;
    bool cursorShown_ = false;
    int cursorStyle_ = -1;
    std::string out_;
    // The renderer's note for the user (terminal_renderer.h), on the last
    // row until a key is pressed; "" for none.
    std::string note_;

    // SGR-pixel mouse reports: the terminal said it knows them, and they are on.
    bool pixelModeKnown_ = false, pixelMouse_ = false;
    void usePixelMouse();
    bool havePointer_ = false;
    int pointerX_ = 0, pointerY_ = 0;           // last reported cell, screen-relative
    int cursorAtReportX_ = 0, cursorAtReportY_ = 0;

    InputDecoder decoder_;
    Clock::time_point lastInput_{};
    int quickPolls_ = 0;                // polls answered from decoded input since the terminal was read
    Clock::time_point lastFrame_{};
    bool frameDue_ = false;             // a paste's next frame: keys wait until the program presents it
    bool keyDown_ = false;
    std::uint8_t downScan_ = 0;
    Clock::time_point releaseAt_{};
};

// A stop signal from outside (kill -TSTP, a job-control shell; Ctrl+Z itself
// is a key in raw mode): the shell gets a normal terminal, and on SIGCONT
// the editor takes it back and repaints (handleSignals).
void onStop(int) {
    const int saved = errno;
    if (gActive) gActive->restoreTerminal();
    // SIGSTOP rather than the default action of SIGTSTP, which the kernel
    // discards in an orphaned process group: the stop that was asked for
    // always happens.
    ::raise(SIGSTOP);  // stops here until SIGCONT
    gContinued = 1;
    wake();
    errno = saved;
}

void onFatal(int sig) {
    if (gActive) gActive->restoreTerminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void restoreAtExit() {
    if (gActive) gActive->shutdown();
}

void TerminalHost::enterTerminal() {
    if (haveTermios_) {
        termios raw = original_;
        raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        raw.c_cflag |= CS8;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(inFd_, TCSAFLUSH, &raw);
    }
    writeAll(outFd_, kEnterModes, sizeof kEnterModes - 1);
    if (mouseReports_) {
        writeAll(outFd_, kMouseModes, sizeof kMouseModes - 1);
        writeAll(outFd_, kPixelMouseQuestion, sizeof kPixelMouseQuestion - 1);
    }
    writeAll(outFd_, kCellSizeQuestion, sizeof kCellSizeQuestion - 1);
    if (askColours_) writeAll(outFd_, kDirectColourQuestion, sizeof kDirectColourQuestion - 1);
    pixelModeKnown_ = pixelMouse_ = false;
    inTerminal_ = true;
    repaint_ = true;
}

// The renderer's questions, and the start's wait for their answers: until
// they came, the wait's time is up or the program is to end. Keys typed
// meanwhile wait in the decoder; answers that come later are taken as any.
void TerminalHost::askRenderer() {
    const TerminalRenderer::Questions questions = renderer_->questions();
    if (questions.bytes.empty()) return;
    writeAll(outFd_, questions.bytes.data(), questions.bytes.size());
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(questions.waitMs);
    while (renderer_->awaitingAnswers() && !closed()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        waitForInput(static_cast<int>(left));
    }
    note_ = renderer_->note();
}

// The terminal's answers go to the renderer, and the questions they raise to
// the terminal; the last answer awaited brings the renderer's note up to date.
void TerminalHost::takeAnswers() {
    const std::vector<std::string> answers = decoder_.takeAnswers();
    if (answers.empty()) return;
    const bool awaiting = renderer_->awaitingAnswers();
    std::string questions;
    for (const std::string& answer : answers) {
        if (askColours_ && saysDirectColour(answer)) {
            // 24-bit colour: everything drawn again in it.
            askColours_ = false;
            size_.colours = ColourDepth::Direct;
            repaint_ = true;
            continue;
        }
        renderer_->answer(answer, questions);
    }
    if (inTerminal_) writeAll(outFd_, questions.data(), questions.size());
    if (awaiting && !renderer_->awaitingAnswers()) note_ = renderer_->note();
}

void TerminalHost::installSignals() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    // SIGINT and SIGQUIT come only from outside: the keys are plain keys in raw mode.
    void (*handlers[kSignalCount])(int) = {onResize, onTerminate, onTerminate, onTerminate, onTerminate,
                                           onContinue, onStop};
    for (int i = 0; i < kSignalCount; ++i) {
        sa.sa_handler = handlers[i];
        sa.sa_flags = SA_RESTART;
        ::sigaction(kSignals[i], &sa, &savedSignals_[i]);
    }
    // A safety net for fatal signals when no crash handler has claimed them.
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction current {};
        ::sigaction(kFatalSignals[i], nullptr, &current);
        if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) continue;
        sa.sa_handler = onFatal;
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(kFatalSignals[i], &sa, &savedFatal_[i]);
        fatalInstalled_[i] = true;
    }
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!endingSignal(sig) && !ignoredSignal(sig)) continue;
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0) continue;
        if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) continue;
        sa.sa_handler = ignoredSignal(sig) ? SIG_IGN : onTerminate;
        sa.sa_flags = SA_RESTART;
        ::sigaction(sig, &sa, &savedOther_[sig]);
        otherInstalled_[sig] = true;
    }
}

void TerminalHost::restoreSignals() {
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &savedSignals_[i], nullptr);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (!fatalInstalled_[i]) continue;
        struct sigaction current {};
        ::sigaction(kFatalSignals[i], nullptr, &current);
        if (current.sa_handler == onFatal) ::sigaction(kFatalSignals[i], &savedFatal_[i], nullptr);
        fatalInstalled_[i] = false;
    }
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!otherInstalled_[sig]) continue;
        ::sigaction(sig, &savedOther_[sig], nullptr);
        otherInstalled_[sig] = false;
    }
}

void TerminalHost::readSize() {
    winsize ws{};
    size_.known = (::ioctl(outFd_, TIOCGWINSZ, &ws) == 0 || ::ioctl(inFd_, TIOCGWINSZ, &ws) == 0) &&
                  ws.ws_col > 0 && ws.ws_row > 0;
    if (size_.known) {
        size_.columns = ws.ws_col;
        size_.rows = ws.ws_row;
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
            size_.cellWidth = ws.ws_xpixel / ws.ws_col;
            size_.cellHeight = ws.ws_ypixel / ws.ws_row;
        }
    }
}

// Mouse reports in pixels once the terminal knows them and the cell size is
// known: the pointer's half of a cell is then known too.
void TerminalHost::usePixelMouse() {
    if (pixelMouse_ || !pixelModeKnown_ || size_.cellWidth <= 0 || size_.cellHeight <= 0 || !inTerminal_) return;
    writeAll(outFd_, kPixelMouseOn, sizeof kPixelMouseOn - 1);
    pixelMouse_ = true;
}

void TerminalHost::handleSignals() {
    if (gResized) {
        gResized = 0;
        const TerminalSize before = size_;
        readSize();
        // A signal that changes no size (a window moved, a tab shown again)
        // changes nothing on the screen: nothing is sent again.
        if (size_.known != before.known || size_.columns != before.columns || size_.rows != before.rows ||
            size_.cellWidth != before.cellWidth || size_.cellHeight != before.cellHeight) {
            // The font may have changed size with the window: ask again.
            writeAll(outFd_, kCellSizeQuestion, sizeof kCellSizeQuestion - 1);
            repaint_ = true;
        }
    }
    if (gContinued) {
        // Back from a stop: the shell may have reset the terminal modes.
        gContinued = 0;
        if (!suspended_ && !shutDown_) {
            inTerminal_ = false;
            takeTerminalBack();
        }
    }
}

// The terminal modes set again (the cursor hidden in its standard shape),
// its size read again, answers awaited asked for again and everything drawn
// anew.
void TerminalHost::takeTerminalBack() {
    enterTerminal();
    readSize();
    // Answers still awaited were flushed with the input: asked again.
    if (renderer_->awaitingAnswers()) {
        const std::string questions = renderer_->questions().bytes;
        writeAll(outFd_, questions.data(), questions.size());
    }
    cursorShown_ = false;
    cursorStyle_ = -1;
}

bool TerminalHost::tooSmall() const { return !renderer_->fits(video::currentMode() == 0x13, size_); }

void TerminalHost::present() {
    handleSignals();
    if (!inTerminal_ || suspended_ || holdFrameForPaste()) return;
    lastFrame_ = Clock::now();
    frameDue_ = false;
    out_.clear();
    if (repaint_) {
        renderer_->redrawAll();
        noticeShown_ = false;
        repaint_ = false;
    }
    if (tooSmall())
        showNotice();
    else
        showScreen();
    if (!out_.empty()) writeAll(outFd_, out_.data(), out_.size());
}

// While a paste is typed, frames at most every kPasteFrameMs while its keys
// can still be taken.
bool TerminalHost::holdFrameForPaste() {
    return decoder_.pasteLeft() > 0 && deliverable(false) &&
           Clock::now() - lastFrame_ < std::chrono::milliseconds(kPasteFrameMs);
}

// A terminal too small for the screen says so, in the middle of a cleared
// terminal, until it is enlarged.
void TerminalHost::showNotice() {
    textShown_ = false;
    if (!noticeShown_) {
        noticeShown_ = true;
        renderer_->redrawAll();
        out_ += kMarginPen;
        out_ += "\x1b[2J";
        char need[64];
        const int n = std::snprintf(need, sizeof need, "Tessary needs a terminal of at least 80 x %d characters.",
                                    kMinTextRows);
        char have[64];
        const int m = std::snprintf(have, sizeof have, "This one has %d x %d. Enlarge it to continue.",
                                    size_.columns, size_.rows);
        const std::string lines[2] = {std::string(need, static_cast<std::size_t>(n)),
                                      std::string(have, static_cast<std::size_t>(m))};
        for (int i = 0; i < 2; ++i) {
            const std::string line = lines[i].substr(0, static_cast<std::size_t>(size_.columns));
            const int y = size_.rows / 2 - 1 + i;
            if (y < 0 || y >= size_.rows) continue;
            StringSink out{out_};
            putCursorPosition(out, (size_.columns - static_cast<int>(line.size())) / 2, y);
            out_ += line;
        }
    }
    hideCursor();
}

void TerminalHost::showScreen() {
    ScreenState screen = currentScreen();
    std::array<Cell, video::kColumns> lastRow;
    if (decoder_.pasteLeft() > 0 && !screen.graphics) {
        lastRow = pasteProgress();
        screen.lastRowOverlay = lastRow.data();
    } else if (!note_.empty() && !screen.graphics) {
        lastRow = noteRow();
        screen.lastRowOverlay = lastRow.data();
    }
    const CursorPlace place = renderer_->draw(screen, size_, out_);
    textShown_ = !screen.graphics;
    if (place.shown)
        showCursor(screen.cursor);
    else
        hideCursor();
}

// The terminal cursor, where the renderer left it, in the emulated one's
// shape: a blinking block or underline.
void TerminalHost::showCursor(const ScreenState::Cursor& cursor) {
    const int style = (cursor.end < cursor.start || cursor.end - cursor.start + 1 >= 4) ? 1 : 3;
    if (style != cursorStyle_) {
        out_ += "\x1b[";
        out_ += std::to_string(style);
        out_ += " q";
        cursorStyle_ = style;
    }
    if (!cursorShown_) out_ += "\x1b[?25h";
    cursorShown_ = true;
}

void TerminalHost::hideCursor() {
    if (!cursorShown_) return;
    out_ += "\x1b[?25l";
    cursorShown_ = false;
}

// While a paste is being typed, its progress stands on the frame's last row
// in the prompt's colours.
std::array<Cell, video::kColumns> TerminalHost::pasteProgress() const {
    const std::size_t size = std::max<std::size_t>(decoder_.pasteSize(), 1);
    const std::size_t typed = size - std::min(size, decoder_.pasteLeft());
    const std::string percent = std::to_string(typed * 100 / size) + "% ";
    return lastRowOf({{"Pasting ", 0x07}, {percent, 0x0F}, {"(", 0x08}, {"Esc stops", 0x07}, {")", 0x08}});
}

std::array<Cell, video::kColumns> TerminalHost::noteRow() const { return lastRowOf({{note_, 0x0F}}); }

void TerminalHost::releaseKey() {
    if (!keyDown_) return;
    keyDown_ = false;
    keyboard::setShiftFlags(0);
    keyboard::keyEvent(static_cast<std::uint8_t>(downScan_ | 0x80), 0);
}

void TerminalHost::deliver(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::PixelMouseMode) {
        pixelModeKnown_ = pixelModeKnown_ || (e.column >= 1 && e.column <= 4);
        usePixelMouse();
        return;
    }
    if (e.kind == InputEvent::Kind::CellSize) {
        if (e.column > 0 && e.row > 0) {
            size_.cellWidth = e.column;
            size_.cellHeight = e.row;
        }
        usePixelMouse();
        return;
    }
    if (e.kind == InputEvent::Kind::Mouse) {
        deliverMouse(e);
        return;
    }
    releaseKey();
    note_.clear();
    keyboard::setShiftFlags(e.key.shiftFlags);
    keyboard::keyEvent(e.key.scanCode, e.key.code);
    // Held a moment for the raw keyboard hook and the shift flags; a plain
    // key into the BIOS buffer has nothing to release.
    if (!keyboard::rawHandlerInstalled() && e.key.shiftFlags == 0) return;
    keyDown_ = true;
    downScan_ = e.key.scanCode;
    releaseAt_ = Clock::now() + std::chrono::milliseconds(kKeyHoldMs);
}

// The driver keeps its own position (the editor confines it to a shifted
// range and moves it after the cursor), so the pointer is reported as
// motion. The text cursor is the pointer's visible mark: when the program
// moved it since the last report, motion counts from the cursor, so the
// cursor lands on the cell under the pointer; otherwise from the last
// reported cell. Cells beyond the emulated screen keep moving the driver, so
// the view scrolls at the edges.
void TerminalHost::deliverMouse(const InputEvent& e) {
    int column = e.column, row = e.row;
    if (pixelMouse_) {
        // Pixels: the cell, and which half of it the pointer is on.
        column = column / size_.cellWidth;
        const int pixelRow = row;
        row = pixelRow / size_.cellHeight;
        mouse::hostPointerHalf(2 * (pixelRow % size_.cellHeight) >= size_.cellHeight ? 1 : 0);
    }
    const PointerPlace at = renderer_->pointerAt(column, row);
    const bool cursorShown = textShown_ && video::cursorVisible();
    const int cursorX = video::cursorColumn(), cursorY = video::cursorRow();
    const bool fromCursor =
        cursorShown && (!havePointer_ || cursorX != cursorAtReportX_ || cursorY != cursorAtReportY_);
    if (fromCursor || havePointer_) {
        const int dx = at.x - (fromCursor ? cursorX : pointerX_);
        const int dy = at.y - (fromCursor ? cursorY : pointerY_);
        if (dx != 0 || dy != 0) mouse::hostMoveBy(dx * at.unitsX, dy * at.unitsY);
    }
    havePointer_ = true;
    pointerX_ = at.x;
    pointerY_ = at.y;
    cursorAtReportX_ = cursorX;
    cursorAtReportY_ = cursorY;
    mouse::hostButtons(e.buttons);
}

// Reads what the terminal sent: up to a few reads' worth at a time, so a
// paste streams in quickly; a hang-up or the end of input closes the host.
void TerminalHost::readInput() {
    for (int reads = 0; reads < 16; ++reads) {
        char buf[4096];
        const ssize_t n = ::read(inFd_, buf, sizeof buf);
        if (n > 0) {
            decoder_.push(std::string_view(buf, static_cast<std::size_t>(n)));
            takeAnswers();
            lastInput_ = Clock::now();
            if (static_cast<std::size_t>(n) < sizeof buf) return;
            pollfd more{inFd_, POLLIN, 0};
            if (::poll(&more, 1, 0) <= 0 || !(more.revents & (POLLIN | POLLHUP | POLLERR))) return;
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        closed_ = true;  // hang-up or end of input
        decoder_.endPaste();
        decoder_.flush();
        return;
    }
}

void TerminalHost::pollInput(int timeoutMs, bool pastKeys) {
    handleSignals();
    if (!inTerminal_ || suspended_) return;
    // Keys in the buffer or decoded input waiting for it: the program is
    // busy with them and polls again soon, so the terminal is looked at only
    // every so many polls, not for every key it reads (a paste is typed
    // without a system call or a clock reading per key).
    // (The raw keyboard hook waits for each key's release, a cut-off sequence
    // for its pause: both need the clock.)
    if (timeoutMs <= 0 && frameDue_) return;
    if (timeoutMs <= 0 && !(keyDown_ && keyboard::rawHandlerInstalled()) && !decoder_.waiting() &&
        (keyboard::buffered() > 0 || decoder_.peek()) &&
        ++quickPolls_ < kQuickPolls) {
        deliverPending(pastKeys);
        return;
    }
    quickPolls_ = 0;
    auto now = Clock::now();
    // A program busy typing a paste presents only when it runs out of keys:
    // when a frame is due, keys are held back until it waits and presents.
    if (decoder_.pasteLeft() > 0 && now - lastFrame_ >= std::chrono::milliseconds(kPasteFrameMs)) frameDue_ = true;
    if (timeoutMs <= 0 && frameDue_) return;
    if (keyDown_ && now >= releaseAt_) releaseKey();
    waitForInput(inputWait(timeoutMs, pastKeys, now));
    handleSignals();
    now = Clock::now();
    if (decoder_.waiting() && now - lastInput_ >= std::chrono::milliseconds(kEscapeWaitMs)) decoder_.flush();
    if (decoder_.pasting() && now - lastInput_ >= std::chrono::milliseconds(kPasteWaitMs)) decoder_.endPaste();
    deliverPending(pastKeys);
    if (keyDown_ && Clock::now() >= releaseAt_) releaseKey();
    deliverPending(pastKeys);
}

// How long a poll may wait for the terminal: at most until a held key is
// released or a cut-off sequence or paste has paused long enough; not at all
// while decoded input can be handed over.
int TerminalHost::inputWait(int timeoutMs, bool pastKeys, Clock::time_point now) {
    auto msUntil = [&](Clock::time_point t) {
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count() + 1));
    };
    int wait = std::max(timeoutMs, 0);
    if (keyDown_) wait = std::min(wait, msUntil(releaseAt_));
    if (deliverable(pastKeys)) wait = 0;
    if (decoder_.waiting()) wait = std::min(wait, msUntil(lastInput_ + std::chrono::milliseconds(kEscapeWaitMs)));
    if (decoder_.pasting()) wait = std::min(wait, msUntil(lastInput_ + std::chrono::milliseconds(kPasteWaitMs)));
    return wait;
}

// Waits for the terminal's input or a signal's wake-up, and reads the input.
void TerminalHost::waitForInput(int waitMs) {
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int ready = closed_ ? 0 : ::poll(fds, wakeRead_ >= 0 ? 2 : 1, waitMs);
    if (ready > 0 && wakeRead_ >= 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (::read(wakeRead_, drain, sizeof drain) > 0) {}
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) readInput();
}

// Whether the keyboard takes a key now: the BIOS buffer has room, or for the
// raw keyboard hook the previous key was released (each make code is seen
// before the next).
bool TerminalHost::canTakeKey() const {
    return keyboard::rawHandlerInstalled() ? !keyDown_ : keyboard::buffered() < kBiosBufferSize;
}

// Whether an event waits that deliverPending would hand over now.
// Nothing reaches the editor while the terminal is too small to show it.
bool TerminalHost::deliverable(bool pastKeys) {
    if (tooSmall()) return false;
    const InputEvent* e = decoder_.peek();
    return e && (pastKeys || e->kind != InputEvent::Kind::Key || canTakeKey());
}

void TerminalHost::deliverPending(bool pastKeys) {
    while (deliverable(pastKeys)) {
        const InputEvent e = *decoder_.next();
        if (e.kind == InputEvent::Kind::Key && !canTakeKey()) {
            // Waiting for a release: the key goes as on a PC whose buffer is full.
            if (!keyboard::rawHandlerInstalled()) continue;
            releaseKey();
        }
        deliver(e);
    }
}

void TerminalHost::suspend() {
    if (suspended_ || !inTerminal_) return;
    releaseKey();
    restoreTerminal();
    // The child program starts below what the PC screen showed (the shell's
    // "Type EXIT" line), as it would on the PC.
    printScreen();
    suspended_ = true;
}

void TerminalHost::resume() {
    if (!suspended_ || shutDown_) return;
    suspended_ = false;
    takeTerminalBack();
}

void TerminalHost::printScreen() {
    if (video::currentMode() == 0x13) return;
    static FixedSink sink;
    sink.fd = outFd_;
    sink.used = 0;
    const ScreenState screen = currentScreen();
    const TextColours colours{screen.colours, screen.blinkMode};
    const std::uint32_t black = colours.rgb[0];
    const int lastRow = std::min(screen.cursor.row, screen.textRows - 1);
    const Cell* cells = screen.cells;
    // The rows above the cursor, and the cursor's row when it holds something:
    // the shell's prompt comes next, where DOS would have put it.
    for (int y = 0; y <= lastRow; ++y) {
        Pen pen;
        pen.depth = size_.colours;
        int end = video::kColumns;
        while (end > 0 && blankForPrintOut(colours.shown(cells[y * video::kColumns + end - 1]), black)) --end;
        if (y == lastRow && end == 0) break;
        for (int x = 0; x < end; ++x) putCell(sink, pen, colours.shown(cells[y * video::kColumns + x]));
        putText(sink, "\x1b[0m\r\n");
    }
    sink.flush();
}

void TerminalHost::shutdown() {
    if (shutDown_.exchange(true)) return;
    bool wasShowing = inTerminal_;
    restoreTerminal();
    restoreSignals();
    if (wasShowing && !suspended_) printScreen();
    if (gActive == this) {
        gActive = nullptr;
        gWakeFd = -1;
    }
}

}  // namespace

std::unique_ptr<Host> makeTerminalHost(int inFd, int outFd, bool mouseReports,
                                       std::unique_ptr<terminal::TerminalRenderer> renderer, ColourChoice colours) {
    if (!renderer) renderer = terminal::makeCellRenderer();
    return std::make_unique<TerminalHost>(inFd, outFd, mouseReports, std::move(renderer), colours);
}

}  // namespace platform
