#include "console/dialog_loop.h"
#include <atomic>
#include <utility>
#include <vector>
#include "platform/host.h"
#include "platform/input_wait.h"
#include "platform/keyboard.h"

namespace {

constexpr int kWaitSliceMs = 50;

OutsideEvents outsideEvents;
// Set from any thread; taken by the loop's thread.
std::atomic<bool> redrawPending{false};
std::vector<Dialog*> openDialogs;  // outermost first

// Takes what arrived from outside and draws the open dialogs again when asked.
void takeOutsideEvents() {
    if (outsideEvents && outsideEvents()) requestDialogRedraw();
    if (!redrawPending.exchange(false)) return;
    for (Dialog* dialog : openDialogs) dialog->redraw();
}

// Keeps the dialog on the stack of open dialogs while it runs, also when a
// hook throws (the display closed).
class OpenDialog {
public:
    explicit OpenDialog(Dialog& dialog) {
        // A request made while no dialog was open asked for nothing: the
        // dialog opening draws itself.
        if (openDialogs.empty()) redrawPending = false;
        openDialogs.push_back(&dialog);
    }
    ~OpenDialog() { openDialogs.pop_back(); }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
};

// Answers true when the dialog is to close.
bool finishTurn(Dialog& dialog, Dialog::Turn turn) {
    if (turn == Dialog::Turn::Redraw) dialog.draw();
    return turn == Dialog::Turn::Close;
}

class AnyKey : public Dialog {
public:
    Turn handleKey(KeyEvent) override { return Turn::Close; }
};

}  // namespace

void runModal(Dialog& dialog) {
    const OpenDialog open(dialog);
    dialog.draw();
    for (;;) {
        takeOutsideEvents();
        // While the raw scan-code hook is in no key reaches the buffer: the
        // dialog reads the scan codes itself, and a look at the buffer would
        // only take the display's input once more each turn.
        if (!platform::keyboard::rawHandlerInstalled() && readKey()) {
            if (finishTurn(dialog, dialog.handleKey(keyEvent))) return;
            continue;
        }
        const Dialog::Turn mouse = dialog.handleMouse();
        if (finishTurn(dialog, mouse)) return;
        // After the mouse acted the next look comes at once, as after a key.
        if (dialog.idle())
            platform::pump();
        else if (mouse == Dialog::Turn::Stay)
            platform::waitForInput(kWaitSliceMs);
    }
}

void waitForAnyKey() {
    AnyKey dialog;
    runModal(dialog);
}

void setOutsideEvents(OutsideEvents source) { outsideEvents = std::move(source); }

void requestDialogRedraw() { redrawPending = true; }

void resetDialogLoop() {
    outsideEvents = nullptr;
    redrawPending = false;
    openDialogs.clear();
}
