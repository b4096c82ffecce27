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
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/hosts/terminal_glyphs.h"
#include "platform/hosts/terminal_graphics.h"
#include "platform/hosts/terminal_input.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/raster.h"
#include "platform/vga.h"
#include "platform/video.h"

namespace platform {
namespace {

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
// With the mouse: does the terminal know SGR-pixel reports (mode 1016), and how
// large is a cell in pixels? Terminals that know neither question ignore them.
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
// The fewest terminal rows the display works with; fewer than the emulated
// screen's show a window of it.
constexpr int kMinRows = 24;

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

// Output sinks: a growing string for frames, a fixed buffer that flushes to
// the terminal for the screen print-out at shutdown (which may run in a
// signal handler and must not allocate).
struct StringSink {
    std::string& s;
    void put(const char* p, std::size_t n) { s.append(p, n); }
};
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

template <class Sink> void putText(Sink& out, const char* text) { out.put(text, std::strlen(text)); }

template <class Sink> void putNumber(Sink& out, unsigned value) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    char text[12];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    out.put(text, static_cast<std::size_t>(n));
}

// One cell as the terminal shows it.
struct Shown {
    std::uint32_t fg = 0, bg = 0;   // 0x00RRGGBB
    char32_t ch = 0;                // the character, a code point
    bool blink = false;
    friend bool operator==(const Shown&, const Shown&) = default;
};

constexpr std::uint32_t kUnknownColour = 0xFFFFFFFF;

// The terminal's current drawing colours, so only changes are sent.
struct Pen {
    std::uint32_t fg = kUnknownColour, bg = kUnknownColour;
    int blink = -1;
};

template <class Sink> void putColour(Sink& out, const char* prefix, std::uint32_t rgb) {
    putText(out, prefix);
    putNumber(out, (rgb >> 16) & 0xFF);
    out.put(";", 1);
    putNumber(out, (rgb >> 8) & 0xFF);
    out.put(";", 1);
    putNumber(out, rgb & 0xFF);
}

template <class Sink> void putPen(Sink& out, Pen& pen, const Shown& cell) {
    bool any = false;
    auto sep = [&] {
        out.put(any ? ";" : "\x1b[", any ? 1 : 2);
        any = true;
    };
    if (pen.blink != static_cast<int>(cell.blink)) {
        sep();
        putText(out, cell.blink ? "5" : "25");
        pen.blink = cell.blink;
    }
    if (pen.fg != cell.fg) {
        sep();
        putColour(out, "38;2;", cell.fg);
        pen.fg = cell.fg;
    }
    if (pen.bg != cell.bg) {
        sep();
        putColour(out, "48;2;", cell.bg);
        pen.bg = cell.bg;
    }
    if (any) out.put("m", 1);
}

// The pen the terminal erases with around the emulated screen (a clear, a
// scrolled-in row of a wider terminal): black, as a PC monitor's border,
// never the terminal's own background; grey writing for the size notice.
template <class Sink> void putMarginPen(Sink& out, Pen& pen) {
    putText(out, "\x1b[0;38;2;170;170;170;48;2;0;0;0m");
    pen = Pen{0xAAAAAA, 0x000000, 0};
}

template <class Sink> void putCell(Sink& out, Pen& pen, const Shown& cell) {
    putPen(out, pen, cell);
    char bytes[4];
    out.put(bytes, cp437::encodeUtf8(cell.ch, bytes));
}

// Text cell as shown: colours through the attribute palette and the DAC,
// bit 7 blinking (blink mode) or bright background (intensity mode).
struct TextColours {
    std::uint32_t rgb[16];
    bool blinkMode;
    TextColours() : blinkMode(video::blinkEnabled()) {
        for (int i = 0; i < 16; ++i) rgb[i] = raster::dacColour(vga::attributePalette(i) & 0x3F);
    }
    Shown shown(Cell c) const {
        Shown s;
        s.ch = cp437::toUnicode(c.ch);
        s.fg = rgb[c.attr & 0x0F];
        if (blinkMode) {
            s.bg = rgb[(c.attr >> 4) & 7];
            s.blink = c.attr & 0x80;
        } else {
            s.bg = rgb[c.attr >> 4];
        }
        return s;
    }
};

bool blankForPrintOut(const Shown& s, std::uint32_t black) {
    return (s.ch == U' ' || s.ch == U'\u00A0') && s.bg == black;
}

enum class View { None, Text, Graphics, TooSmall };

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

class TerminalHost : public Host {
public:
    TerminalHost(int inFd, int outFd, bool mouseReports)
        : inFd_(inFd), outFd_(outFd), mouseReports_(mouseReports) {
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

    // Puts the terminal back without touching anything else; safe in a
    // signal handler.
    void restoreTerminal() {
        if (!inTerminal_.exchange(false)) return;
        writeAll(outFd_, kLeaveModes, sizeof kLeaveModes - 1);
        if (haveTermios_) ::tcsetattr(inFd_, TCSAFLUSH, &original_);
    }

private:
    void enterTerminal();
    void installSignals();
    void restoreSignals();
    void readSize();
    void handleSignals();
    void pollInput(int timeoutMs, bool pastKeys);
    void readInput();
    void deliver(const terminal::InputEvent& e);
    void releaseKey();
    bool canTakeKey() const;
    bool deliverable(bool pastKeys);
    void deliverPending(bool pastKeys);
    void showPasteProgress(const TextColours& colours);
    void printScreen();
    template <class Sink> void moveTo(Sink& out, int x, int y);
    void chooseRows(int height, int rows, bool text);
    int emulatedRow(int row) const;
    int frameRow(int emulated) const;
    template <class Sink> void scrollRows(Sink& out);
    template <class Sink> void sendRow(Sink& out, int y);
    bool rowChanged(int y) const;
    bool tooSmall() const;

    int inFd_, outFd_;
    bool mouseReports_;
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

    int termColumns_ = 80, termRows_ = 25;
    bool sizeKnown_ = false;

    // The frame on the terminal.
    View view_ = View::None;
    int width_ = 0, height_ = 0, left_ = 0, top_ = 0;
    int unitsX_ = 8, unitsY_ = 8;   // mouse driver units per terminal cell
    // SGR-pixel mouse reports: the terminal said it knows them, they are on,
    // and the size of a terminal cell in pixels (0: not known).
    bool pixelModeKnown_ = false, pixelMouse_ = false;
    int cellWidth_ = 0, cellHeight_ = 0;
    void usePixelMouse();
    std::vector<Shown> shown_;          // what the terminal shows, frame row by row
    std::vector<Shown> next_;           // what it should show
    std::vector<int> rowMap_;           // frame row -> emulated row
    int panTop_ = 0;                    // first shown row of a short terminal's window
    std::array<Cell, video::kColumns * video::kMaxRows> lastText_{};  // the text memory last shown
    bool repaint_ = true;
    Pen pen_;
    int cursorX_ = -1, cursorY_ = -1;
    bool cursorShown_ = false;
    int cursorStyle_ = -1;
    std::string out_;
    terminal::GlyphMatcher glyphs_;
    std::vector<terminal::HalfBlocks> halfBlocks_;

    bool havePointer_ = false;
    int pointerX_ = 0, pointerY_ = 0;           // last reported cell, screen-relative
    int cursorAtReportX_ = 0, cursorAtReportY_ = 0;

    terminal::InputDecoder decoder_;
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
        writeAll(outFd_, kCellSizeQuestion, sizeof kCellSizeQuestion - 1);
    }
    pixelModeKnown_ = pixelMouse_ = false;
    inTerminal_ = true;
    repaint_ = true;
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
    sizeKnown_ = (::ioctl(outFd_, TIOCGWINSZ, &ws) == 0 || ::ioctl(inFd_, TIOCGWINSZ, &ws) == 0) &&
                 ws.ws_col > 0 && ws.ws_row > 0;
    if (sizeKnown_) {
        termColumns_ = ws.ws_col;
        termRows_ = ws.ws_row;
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
            cellWidth_ = ws.ws_xpixel / ws.ws_col;
            cellHeight_ = ws.ws_ypixel / ws.ws_row;
        }
    }
}

// Mouse reports in pixels once the terminal knows them and the cell size is
// known: the pointer's half of a cell is then known too.
void TerminalHost::usePixelMouse() {
    if (pixelMouse_ || !pixelModeKnown_ || cellWidth_ <= 0 || cellHeight_ <= 0 || !inTerminal_) return;
    writeAll(outFd_, kPixelMouseOn, sizeof kPixelMouseOn - 1);
    pixelMouse_ = true;
}

void TerminalHost::handleSignals() {
    if (gResized) {
        gResized = 0;
        readSize();
        // The font may have changed size with the window: ask again.
        if (pixelModeKnown_) writeAll(outFd_, kCellSizeQuestion, sizeof kCellSizeQuestion - 1);
        repaint_ = true;
    }
    if (gContinued) {
        // Back from a stop: the shell may have reset the terminal modes.
        gContinued = 0;
        if (!suspended_ && !shutDown_) {
            inTerminal_ = false;
            enterTerminal();
            readSize();
            cursorShown_ = false;
            cursorStyle_ = -1;
        }
    }
}

template <class Sink> void TerminalHost::moveTo(Sink& out, int x, int y) {
    if (cursorY_ == y && cursorX_ == x) return;
    if (cursorY_ == y && cursorX_ >= 0 && x > cursorX_) {
        putText(out, "\x1b[");
        if (x - cursorX_ > 1) putNumber(out, static_cast<unsigned>(x - cursorX_));
        out.put("C", 1);
    } else {
        putText(out, "\x1b[");
        if (y > 0 || x > 0) putNumber(out, static_cast<unsigned>(y + 1));
        if (x > 0) {
            out.put(";", 1);
            putNumber(out, static_cast<unsigned>(x + 1));
        }
        out.put("H", 1);
    }
    cursorX_ = x;
    cursorY_ = y;
}

// Which emulated rows the terminal shows, top to bottom. All of them when it
// has the room; otherwise the kept rows (the status bar, and a message left
// on a prompt row) and a window of the others that keeps the text cursor in
// view, and the rows that changed since the last frame when they fit in it
// together with the cursor (a prompt under the cursor's row). The window
// moves as little as it can. A dialog's spare row is left out instead when
// that is enough for the rest to fit.
void TerminalHost::chooseRows(int height, int rows, bool text) {
    rowMap_.clear();
    if (!text || rows >= height) {
        for (int y = 0; y < rows; ++y) rowMap_.push_back(y);
        return;
    }
    if (const int spare = video::spareRow(); spare >= 0 && spare < height && rows == height - 1) {
        for (int y = 0; y < height; ++y)
            if (y != spare) rowMap_.push_back(y);
        return;
    }
    std::vector<int> kept;
    for (const int row : {video::fixedRow(), video::messageRow()})
        if (row >= 0 && row < height && static_cast<int>(kept.size()) + 1 < rows) kept.push_back(row);
    std::sort(kept.begin(), kept.end());
    auto isKept = [&](int row) { return std::binary_search(kept.begin(), kept.end(), row); };
    const int others = height - static_cast<int>(kept.size());
    const int window = rows - static_cast<int>(kept.size());
    auto index = [&](int row) {
        return row - static_cast<int>(std::lower_bound(kept.begin(), kept.end(), row) - kept.begin());
    };
    int first = others, last = -1;
    const Cell* cells = video::textMemory();
    for (int y = 0; y < height; ++y) {
        if (isKept(y)) continue;
        if (std::equal(cells + y * video::kColumns, cells + (y + 1) * video::kColumns,
                       lastText_.begin() + y * video::kColumns))
            continue;
        first = std::min(first, index(y));
        last = std::max(last, index(y));
    }
    if (video::cursorVisible() && !isKept(video::cursorRow()) && video::cursorRow() < height) {
        const int cursor = index(video::cursorRow());
        if (last < 0 || std::max(last, cursor) - std::min(first, cursor) >= window) first = last = cursor;
        first = std::min(first, cursor);
        last = std::max(last, cursor);
    }
    if (last >= 0 && last - first < window) {
        if (first < panTop_) panTop_ = first;
        if (last >= panTop_ + window) panTop_ = last - window + 1;
    }
    panTop_ = std::clamp(panTop_, 0, others - window);
    for (int y = 0, i = 0; y < height; ++y) {
        if (isKept(y) || (i >= panTop_ && i < panTop_ + window)) rowMap_.push_back(y);
        if (!isKept(y)) ++i;
    }
}

// The emulated row under a terminal row of the frame (relative to its top);
// rows beyond the frame continue from its first or last row.
int TerminalHost::emulatedRow(int row) const {
    const int n = static_cast<int>(rowMap_.size());
    if (n == 0) return row;
    if (row < 0) return rowMap_.front() + row;
    if (row >= n) return rowMap_.back() + row - n + 1;
    return rowMap_[static_cast<std::size_t>(row)];
}

int TerminalHost::frameRow(int emulated) const {
    for (std::size_t i = 0; i < rowMap_.size(); ++i)
        if (rowMap_[i] == emulated) return static_cast<int>(i);
    return -1;
}

// When the rows of the frame moved up or down as a whole (scrolling, or the
// window of a short terminal panning), the terminal moves them itself inside
// a scroll region; only the rows that come in are then sent. The region
// leaves out the fixed row and a message row at the top or bottom.
template <class Sink> void TerminalHost::scrollRows(Sink& out) {
    int bandTop = 0, bandBottom = height_ - 1;
    std::vector<int> kept;
    for (const int row : {video::fixedRow(), video::messageRow()})
        if (const int frame = frameRow(row); row >= 0 && frame >= 0) kept.push_back(frame);
    std::sort(kept.begin(), kept.end());
    for (const int frame : kept)
        if (frame == bandTop) ++bandTop;
    for (auto k = kept.rbegin(); k != kept.rend(); ++k)
        if (*k == bandBottom) --bandBottom;
    for (const int frame : kept)
        if (frame > bandTop && frame < bandBottom) return;
    const int n = bandBottom - bandTop + 1;
    if (n < 3) return;
    const auto w = static_cast<std::size_t>(width_);
    auto rowHash = [&](const std::vector<Shown>& cells, int y) {
        std::uint64_t h = 1469598103934665603ull;
        for (std::size_t x = 0; x < w; ++x) {
            const Shown& s = cells[static_cast<std::size_t>(y) * w + x];
            h = (h ^ (std::uint64_t(s.fg) << 32 | s.bg)) * 1099511628211ull;
            h = (h ^ (std::uint64_t(s.ch) << 1 | s.blink)) * 1099511628211ull;
        }
        return h;
    };
    std::vector<std::uint64_t> fresh(static_cast<std::size_t>(height_)), old(fresh.size());
    for (int y = bandTop; y <= bandBottom; ++y) {
        fresh[static_cast<std::size_t>(y)] = rowHash(next_, y);
        old[static_cast<std::size_t>(y)] = rowHash(shown_, y);
    }
    auto sameRow = [&](int y, int from) {
        return fresh[static_cast<std::size_t>(y)] == old[static_cast<std::size_t>(from)] &&
               std::equal(next_.begin() + y * width_, next_.begin() + (y + 1) * width_,
                          shown_.begin() + from * width_);
    };
    auto matches = [&](int d) {
        int count = 0;
        for (int y = bandTop; y <= bandBottom; ++y)
            if (y + d >= bandTop && y + d <= bandBottom && sameRow(y, y + d)) ++count;
        return count;
    };
    const int unmoved = matches(0);
    int best = 0, bestCount = unmoved;
    for (int d = 1; d < n; ++d)
        for (int shift : {d, -d}) {
            const int count = matches(shift);
            if (count > bestCount) best = shift, bestCount = count;
        }
    if (best == 0 || bestCount < unmoved + 2) return;

    // Scrolled-in rows take the pen's background: outside the emulated
    // screen (a wider terminal) that must be the margins' black.
    if (width_ < termColumns_) putMarginPen(out, pen_);
    putText(out, "\x1b[");
    putNumber(out, static_cast<unsigned>(top_ + bandTop + 1));
    out.put(";", 1);
    putNumber(out, static_cast<unsigned>(top_ + bandBottom + 1));
    putText(out, "r\x1b[");
    if (std::abs(best) > 1) putNumber(out, static_cast<unsigned>(std::abs(best)));
    putText(out, best > 0 ? "S\x1b[r" : "T\x1b[r");
    cursorX_ = cursorY_ = 0;  // both region commands home the cursor
    std::vector<Shown> moved(shown_);
    Shown unknown;
    unknown.fg = kUnknownColour;
    for (int y = bandTop; y <= bandBottom; ++y) {
        const int from = y + best;
        for (std::size_t x = 0; x < w; ++x)
            moved[static_cast<std::size_t>(y) * w + x] =
                from >= bandTop && from <= bandBottom ? shown_[static_cast<std::size_t>(from) * w + x] : unknown;
    }
    shown_.swap(moved);
}

template <class Sink> void TerminalHost::sendRow(Sink& out, int y) {
    for (int x = 0; x < width_; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * width_ + x);
        if (shown_[i] == next_[i]) continue;
        shown_[i] = next_[i];
        moveTo(out, left_ + x, top_ + y);
        putCell(out, pen_, next_[i]);
        cursorX_ = left_ + x + 1 < termColumns_ ? cursorX_ + 1 : -1;  // no wrap: stays at the edge
    }
}

bool TerminalHost::rowChanged(int y) const {
    return !std::equal(next_.begin() + y * width_, next_.begin() + (y + 1) * width_, shown_.begin() + y * width_);
}

bool TerminalHost::tooSmall() const {
    if (!sizeKnown_) return false;
    if (video::currentMode() == 0x13) return terminal::graphicsLayout(termColumns_, termRows_).scale == 0;
    return termRows_ < kMinRows || termColumns_ < video::kColumns;
}

void TerminalHost::present() {
    handleSignals();
    if (!inTerminal_ || suspended_) return;
    const bool pasteTyping = decoder_.pasteLeft() > 0;
    if (pasteTyping && deliverable(false) &&
        Clock::now() - lastFrame_ < std::chrono::milliseconds(kPasteFrameMs))
        return;
    lastFrame_ = Clock::now();
    frameDue_ = false;
    out_.clear();
    StringSink out{out_};

    // What to show, and where.
    const bool graphics = video::currentMode() == 0x13;
    View view;
    int width, height;
    terminal::GraphicsLayout graphicsLayout;
    if (graphics) {
        // Two pixel squares per cell with the upper half block, scaled down.
        graphicsLayout = terminal::graphicsLayout(sizeKnown_ ? termColumns_ : 80, sizeKnown_ ? termRows_ : 25);
        width = graphicsLayout.columns;
        height = graphicsLayout.rows;
        view = graphicsLayout.scale > 0 ? View::Graphics : View::TooSmall;
    } else {
        width = video::kColumns;
        height = video::textRows();
        view = View::Text;
    }
    // A terminal shorter than the screen shows part of it (see chooseRows).
    int rows = sizeKnown_ ? std::min(height, termRows_) : height;
    if (tooSmall() || (sizeKnown_ && width > termColumns_)) view = View::TooSmall;
    int left = sizeKnown_ ? (termColumns_ - width) / 2 : 0;
    int top = sizeKnown_ ? (termRows_ - rows) / 2 : 0;
    if (view == View::TooSmall) left = top = 0;

    if (repaint_ || view != view_ || width != width_ || rows != height_ || left != left_ || top != top_) {
        putMarginPen(out, pen_);
        putText(out, "\x1b[2J");
        cursorX_ = cursorY_ = -1;
        view_ = view;
        width_ = width;
        height_ = rows;
        left_ = left;
        top_ = top;
        Shown unknown;
        unknown.fg = kUnknownColour;  // nothing matches: all cells are sent
        shown_.assign(static_cast<std::size_t>(width * rows), unknown);
        repaint_ = false;
        if (view == View::TooSmall) {
            char need[64];
            int n = std::snprintf(need, sizeof need, "Tessary needs a terminal of at least 80 x %d characters.",
                                  kMinRows);
            char have[64];
            int m = std::snprintf(have, sizeof have, "This one has %d x %d. Enlarge it to continue.",
                                  termColumns_, termRows_);
            const std::string lines[2] = {std::string(need, static_cast<std::size_t>(n)),
                                          std::string(have, static_cast<std::size_t>(m))};
            for (int i = 0; i < 2; ++i) {
                std::string line = lines[i].substr(0, static_cast<std::size_t>(termColumns_));
                int y = termRows_ / 2 - 1 + i;
                if (y < 0 || y >= termRows_) continue;
                moveTo(out, (termColumns_ - static_cast<int>(line.size())) / 2, y);
                out.put(line.data(), line.size());
                cursorX_ = -1;
            }
        }
    }
    if (view == View::TooSmall) {
        unitsX_ = mouse::unitsPerColumn();
        unitsY_ = mouse::unitsPerRow();
        if (cursorShown_) {
            putText(out, "\x1b[?25l");
            cursorShown_ = false;
        }
        if (!out_.empty()) writeAll(outFd_, out_.data(), out_.size());
        return;
    }

    // The frame as it should look.
    chooseRows(height, rows, view == View::Text);
    next_.resize(static_cast<std::size_t>(width_ * height_));
    if (view == View::Text) {
        unitsX_ = mouse::unitsPerColumn();
        unitsY_ = mouse::unitsPerRow();
        TextColours colours;
        const auto& lookalike = glyphs_.nearest();
        const Cell* cells = video::textMemory();
        for (int y = 0; y < height_; ++y) {
            const Cell* row = cells + rowMap_[static_cast<std::size_t>(y)] * video::kColumns;
            for (int x = 0; x < width_; ++x) {
                Shown& s = next_[static_cast<std::size_t>(y * width_ + x)] = colours.shown(row[x]);
                s.ch = lookalike[row[x].ch];
            }
        }
        std::copy_n(cells, lastText_.size(), lastText_.begin());
        if (pasteTyping) showPasteProgress(colours);
    } else {
        unitsX_ = 2 * graphicsLayout.scale;  // two driver units per pixel across
        unitsY_ = 2 * graphicsLayout.scale;  // a cell holds two squares of `scale` pixel rows
        terminal::graphicsCells(graphicsLayout, halfBlocks_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const terminal::HalfBlocks& h = halfBlocks_[static_cast<std::size_t>(y * width_ + x)];
                Shown& s = next_[static_cast<std::size_t>(y * width_ + x)];
                s.ch = U'\u2580';  // upper half block
                s.fg = h.upper;
                s.bg = h.lower;
                s.blink = false;
            }
    }
    scrollRows(out);

    // Where the real cursor goes: where the emulated one is, in its shape.
    const int cursorRow = view == View::Text && video::cursorVisible() && video::cursorColumn() < width_
                              ? frameRow(video::cursorRow())
                              : -1;
    const int cursorX = left_ + video::cursorColumn(), cursorY = top_ + cursorRow;

    // The cursor's row goes last, so the terminal cursor is left where the
    // next typed character goes; when it then stands there, the other rows
    // are drawn between a save and a restore of position and pen, so neither
    // needs sending again.
    bool saved = false;
    Pen savedPen;
    if (cursorRow >= 0 && rowChanged(cursorRow)) {
        sendRow(out, cursorRow);
        if (cursorX_ == cursorX && cursorY_ == cursorY) {
            int others = 0;
            for (int y = 0; y < height_; ++y) others += y != cursorRow && rowChanged(y);
            saved = others > 0 && others <= height_ / 2;  // not worth it for a whole new screen
            if (saved) {
                putText(out, "\x1b" "7");
                savedPen = pen_;
            }
        }
    }
    for (int y = 0; y < height_; ++y)
        if (y != cursorRow) sendRow(out, y);
    if (saved) {
        putText(out, "\x1b" "8");
        pen_ = savedPen;
        cursorX_ = cursorX;
        cursorY_ = cursorY;
    }

    if (cursorRow >= 0) {
        int start = video::cursorStart() & 0x1F, end = video::cursorEnd() & 0x1F;
        int style = (end < start || end - start + 1 >= 4) ? 1 : 3;  // blinking block or underline
        if (style != cursorStyle_) {
            putText(out, "\x1b[");
            putNumber(out, static_cast<unsigned>(style));
            putText(out, " q");
            cursorStyle_ = style;
        }
        moveTo(out, cursorX, cursorY);
        if (!cursorShown_) putText(out, "\x1b[?25h");
        cursorShown_ = true;
    } else if (cursorShown_) {
        putText(out, "\x1b[?25l");
        cursorShown_ = false;
    }
    if (!out_.empty()) writeAll(outFd_, out_.data(), out_.size());
}

// While a paste is being typed, its progress stands on the frame's last row
// in the prompt's colours.
void TerminalHost::showPasteProgress(const TextColours& colours) {
    const std::size_t size = std::max<std::size_t>(decoder_.pasteSize(), 1);
    const std::size_t typed = size - std::min(size, decoder_.pasteLeft());
    const std::string percent = std::to_string(typed * 100 / size) + "% ";
    const std::pair<std::string, std::uint8_t> parts[] = {
        {"Pasting ", 0x07}, {percent, 0x0F}, {"(", 0x08}, {"Esc stops", 0x07}, {")", 0x08}};
    Shown* row = next_.data() + static_cast<std::size_t>((height_ - 1) * width_);
    int x = 0;
    for (const auto& [text, attribute] : parts)
        for (const char c : text)
            if (x < width_) row[x++] = colours.shown(Cell{static_cast<std::uint8_t>(c), attribute});
    while (x < width_) row[x++] = colours.shown(Cell{' ', 0x07});
}

void TerminalHost::releaseKey() {
    if (!keyDown_) return;
    keyDown_ = false;
    keyboard::setShiftFlags(0);
    keyboard::keyEvent(static_cast<std::uint8_t>(downScan_ | 0x80), 0);
}

void TerminalHost::deliver(const terminal::InputEvent& e) {
    if (e.kind == terminal::InputEvent::Kind::PixelMouseMode) {
        pixelModeKnown_ = pixelModeKnown_ || (e.column >= 1 && e.column <= 4);
        usePixelMouse();
        return;
    }
    if (e.kind == terminal::InputEvent::Kind::CellSize) {
        if (e.column > 0 && e.row > 0) {
            cellWidth_ = e.column;
            cellHeight_ = e.row;
        }
        usePixelMouse();
        return;
    }
    if (e.kind == terminal::InputEvent::Kind::Mouse) {
        // The driver keeps its own position (the editor confines it to a
        // shifted range and moves it after the cursor), so the pointer is
        // reported as motion. The text cursor is the pointer's visible mark:
        // when the program moved it since the last report, motion counts from
        // the cursor, so the cursor lands on the cell under the pointer;
        // otherwise from the last reported cell. Cells beyond the emulated
        // screen keep moving the driver, so the view scrolls at the edges.
        int column = e.column, row = e.row;
        if (pixelMouse_) {
            // Pixels: the cell, and which half of it the pointer is on.
            column = column / cellWidth_;
            const int pixelRow = row;
            row = pixelRow / cellHeight_;
            mouse::hostPointerHalf(2 * (pixelRow % cellHeight_) >= cellHeight_ ? 1 : 0);
        }
        int x = column - left_, y = emulatedRow(row - top_);
        bool cursorShown = view_ == View::Text && video::cursorVisible();
        int cursorX = video::cursorColumn(), cursorY = video::cursorRow();
        bool fromCursor = cursorShown && (!havePointer_ || cursorX != cursorAtReportX_ || cursorY != cursorAtReportY_);
        if (fromCursor || havePointer_) {
            int dx = x - (fromCursor ? cursorX : pointerX_);
            int dy = y - (fromCursor ? cursorY : pointerY_);
            if (dx != 0 || dy != 0) mouse::hostMoveBy(dx * unitsX_, dy * unitsY_);
        }
        havePointer_ = true;
        pointerX_ = x;
        pointerY_ = y;
        cursorAtReportX_ = cursorX;
        cursorAtReportY_ = cursorY;
        mouse::hostButtons(e.buttons);
        return;
    }
    releaseKey();
    keyboard::setShiftFlags(e.key.shiftFlags);
    keyboard::keyEvent(e.key.scanCode, e.key.code);
    // Held a moment for the raw keyboard hook and the shift flags; a plain
    // key into the BIOS buffer has nothing to release.
    if (!keyboard::rawHandlerInstalled() && e.key.shiftFlags == 0) return;
    keyDown_ = true;
    downScan_ = e.key.scanCode;
    releaseAt_ = Clock::now() + std::chrono::milliseconds(kKeyHoldMs);
}

// Reads what the terminal sent: up to a few reads' worth at a time, so a
// paste streams in quickly; a hang-up or the end of input closes the host.
void TerminalHost::readInput() {
    for (int reads = 0; reads < 16; ++reads) {
        char buf[4096];
        const ssize_t n = ::read(inFd_, buf, sizeof buf);
        if (n > 0) {
            decoder_.push(std::string_view(buf, static_cast<std::size_t>(n)));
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
    auto msUntil = [&](Clock::time_point t) {
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count() + 1));
    };
    // A program busy typing a paste presents only when it runs out of keys:
    // when a frame is due, keys are held back until it waits and presents.
    if (decoder_.pasteLeft() > 0 && now - lastFrame_ >= std::chrono::milliseconds(kPasteFrameMs)) frameDue_ = true;
    if (timeoutMs <= 0 && frameDue_) return;
    if (keyDown_ && now >= releaseAt_) releaseKey();
    int wait = std::max(timeoutMs, 0);
    if (keyDown_) wait = std::min(wait, msUntil(releaseAt_));
    if (deliverable(pastKeys)) wait = 0;
    if (decoder_.waiting()) wait = std::min(wait, msUntil(lastInput_ + std::chrono::milliseconds(kEscapeWaitMs)));
    if (decoder_.pasting()) wait = std::min(wait, msUntil(lastInput_ + std::chrono::milliseconds(kPasteWaitMs)));

    pollfd fds[2] = {{inFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int ready = closed_ ? 0 : ::poll(fds, wakeRead_ >= 0 ? 2 : 1, wait);
    if (ready > 0 && wakeRead_ >= 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (::read(wakeRead_, drain, sizeof drain) > 0) {}
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) readInput();
    handleSignals();
    now = Clock::now();
    if (decoder_.waiting() && now - lastInput_ >= std::chrono::milliseconds(kEscapeWaitMs)) decoder_.flush();
    if (decoder_.pasting() && now - lastInput_ >= std::chrono::milliseconds(kPasteWaitMs)) decoder_.endPaste();
    deliverPending(pastKeys);
    if (keyDown_ && Clock::now() >= releaseAt_) releaseKey();
    deliverPending(pastKeys);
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
    const terminal::InputEvent* e = decoder_.peek();
    return e && (pastKeys || e->kind != terminal::InputEvent::Kind::Key || canTakeKey());
}

void TerminalHost::deliverPending(bool pastKeys) {
    while (deliverable(pastKeys)) {
        const terminal::InputEvent e = *decoder_.next();
        if (e.kind == terminal::InputEvent::Kind::Key && !canTakeKey()) {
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
    enterTerminal();
    readSize();
    cursorShown_ = false;
    cursorStyle_ = -1;
}

void TerminalHost::printScreen() {
    if (video::currentMode() == 0x13) return;
    static FixedSink sink;
    sink.fd = outFd_;
    sink.used = 0;
    TextColours colours;
    const std::uint32_t black = colours.rgb[0];
    int lastRow = std::min(video::cursorRow(), video::textRows() - 1);
    const Cell* cells = video::textMemory();
    // The rows above the cursor, and the cursor's row when it holds something:
    // the shell's prompt comes next, where DOS would have put it.
    for (int y = 0; y <= lastRow; ++y) {
        Pen pen;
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

std::unique_ptr<Host> makeTerminalHost(int inFd, int outFd, bool mouseReports) {
    return std::make_unique<TerminalHost>(inFd, outFd, mouseReports);
}

}  // namespace platform
