#pragma once
#include <functional>
#include "console/keyboard_input.h"

// The one key loop every dialog and full-screen editor runs on. A dialog is an
// object with hooks; runModal draws it, reads keys into keyEvent and hands each
// to it, looks at the mouse and the outside world between keys, and waits
// (presenting the screen) while nothing happens.
class Dialog {
public:
    // What the loop does after a key or a mouse look.
    enum class Turn {
        Stay,    // nothing to draw (or the dialog drew it itself)
        Redraw,  // call draw() before the next wait
        Close,   // leave runModal
    };

    virtual ~Dialog() = default;

    // Draws what the dialog shows that keys change; called before the first
    // wait and after every turn answered Redraw.
    virtual void draw() {}
    // Draws everything the dialog owns on screen again, frame and all, as
    // after something outside changed the screen beneath it. Defaults to draw().
    virtual void redraw() { draw(); }
    // The key just read; a copy, as a dialog opened from the hook reads
    // keys of its own into keyEvent.
    virtual Turn handleKey(KeyEvent key) = 0;
    // A look at the mouse each turn no key waits (and at input that does not
    // come as keys, such as raw scan codes). Answer Stay only when nothing
    // happened: after the other answers the loop looks again without waiting.
    virtual Turn handleMouse() { return Turn::Stay; }
    // Work between inputs, a piece each turn no key waits; answers true while
    // work is left, and the loop then only takes the display's events instead
    // of waiting for input.
    virtual bool idle() { return false; }
};

// Runs the dialog until a hook answers Close. Dialogs may open dialogs from
// their hooks; the inner one then runs the turns until it closes.
void runModal(Dialog& dialog);

// Waits for one key (keyEvent holds it): the "press a key" pauses, run as a
// dialog so an outside redraw reaches them too.
void waitForAnyKey();

// Events from outside the program's own keys (a change to the page made
// elsewhere): every turn of the open loop calls the source; when it answers
// true, every open dialog is drawn again, the outermost first, so each is
// drawn over what lies beneath it. An empty source removes it.
using OutsideEvents = std::function<bool()>;
void setOutsideEvents(OutsideEvents source);

// Asks the open dialogs to be drawn again (redraw(), outermost first) on the
// open loop's next turn. Does nothing when no dialog is open: the editor's
// own screen is drawn by the main loop. Any thread may call it (the request
// is an atomic flag); the loop takes it within one wait slice (50 ms), as it
// does not wake the wait.
void requestDialogRedraw();

void resetDialogLoop();  // no outside source, no redraw pending, no dialog open
