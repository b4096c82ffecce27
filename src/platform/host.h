#pragma once
#include <memory>

// The display host shows the emulated screen and feeds the emulated keyboard
// and mouse. Exactly one is active; the program never sees which.
namespace platform {

class Host {
public:
    virtual ~Host() = default;
    // Show the emulated screen if it changed since the last call.
    virtual void present() = 0;
    // Read pending input into the keyboard and mouse; wait at most timeoutMs
    // (0: do not wait) for some to arrive.
    virtual void poll(int timeoutMs) = 0;
    // poll for a wait on a mouse button or a shift key being let go: input
    // behind keys the keyboard cannot take yet is taken too (those keys are
    // dropped, as a PC's full keyboard buffer drops them), so the release
    // always arrives. Hosts whose input never queues behind keys just poll.
    virtual void pollPastKeys(int timeoutMs) { poll(timeoutMs); }
    // Hand the real terminal or window over to a child program and take it back.
    virtual void suspend() {}
    virtual void resume() {}
    // Whether a child program shows where the editor's screen is (a terminal
    // hands itself over); false when it runs in the terminal the program was
    // started from while the screen stays behind (the window).
    virtual bool childShownHere() const { return true; }
    // Put the terminal or window back in order; called once at exit (crash included).
    virtual void shutdown() {}
    // The user's side went away (terminal hang-up, end of scripted input).
    virtual bool closed() const { return false; }
    // Ends a wait in poll soon, from any thread (something outside the
    // keys and the mouse needs the program: a session's message arrived).
    virtual void wake() {}
};

void setHost(std::unique_ptr<Host> host);   // replaces (and shuts down) the active one
Host* host();                                // nullptr while none is active
// The active host's wake, from any thread; nothing without a host.
void wakeHost();

// Thrown by waitForInput when no input can ever arrive: the host went away
// (hang-up, end of a script) or no host is active. The program ends as on an
// orderly exit when it sees this.
struct HostClosed {};

// Called by the keyboard and mouse services: reads input without waiting.
// Does nothing without a host. It does not present: the screen is shown
// once the program waits, so a key's changes reach the display as one frame.
void pump();
// Presents, then lets the host wait up to timeoutMs for input (the keyboard
// service's own wait; the program calls waitForInput, input_wait.h). Throws
// HostClosed as described above. pastKeys: the host's pollPastKeys.
void waitForHost(int timeoutMs, bool pastKeys = false);
// Shows the emulated screen during a long job that does not wait for input
// (a load's progress line), at most a few times a second.
void presentProgress();
bool hostClosed();

enum class HostChoice { Automatic, Window, Terminal, Headless };
// Whether the terminal display draws pixels through the terminal's graphics
// protocol (when it has one): when the picture needs them (another font, the
// graphics preview), always, or never.
enum class PixelChoice { Automatic, Always, Never };
// The colours a terminal display sends: as the terminal says it takes them
// (COLORTERM, else its answer to XTGETTCAP RGB/Tc, else 256), or 24-bit, the
// nearest of 256 or the nearest of the 16 ANSI colours (/COLORS:24|256|16).
enum class ColourChoice { Automatic, Direct, Cube256, Ansi16 };
// Window when a display is available and SDL (loaded only now) opens one,
// terminal when standard input and output are a terminal, headless otherwise.
// A chosen display that cannot start gives nullptr; a chosen window without a
// usable SDL library throws std::runtime_error saying so.
// mouse false (/NOMOUSE): a terminal is asked for no mouse reports.
// pixels: see PixelChoice; the terminal is asked which protocol it draws
// unless pixels are never wanted.
// colours: see ColourChoice.
std::unique_ptr<Host> makeHost(HostChoice choice, bool mouse = true, PixelChoice pixels = PixelChoice::Automatic,
                               ColourChoice colours = ColourChoice::Automatic);

}  // namespace platform
