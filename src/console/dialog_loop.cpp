#include "console/dialog_loop.h"
#include <utility>
#include <vector>
#include "platform/input_wait.h"

namespace {

constexpr int kWaitSliceMs = 50;

OutsideEvents outsideEvents;
bool redrawPending = false;
std::vector<Dialog*> openDialogs;  // outermost first

// Takes what arrived from outside and draws the open dialogs again when asked.
void takeOutsideEvents() {
    if (outsideEvents && outsideEvents()) requestDialogRedraw();
    if (!redrawPending) return;
    redrawPending = false;
    for (Dialog* dialog : openDialogs) dialog->redraw();
}

// Keeps the dialog on the stack of open dialogs while it runs, also when a
// hook throws (the display closed).
class OpenDialog {
public:
    explicit OpenDialog(Dialog& dialog) { openDialogs.push_back(&dialog); }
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
        if (readKey()) {
            if (finishTurn(dialog, dialog.handleKey(keyEvent))) return;
            continue;
        }
        if (finishTurn(dialog, dialog.handleMouse())) return;
        dialog.idle();
        platform::waitForInput(kWaitSliceMs);
    }
}

void waitForAnyKey() {
    AnyKey dialog;
    runModal(dialog);
}

void setOutsideEvents(OutsideEvents source) { outsideEvents = std::move(source); }

void requestDialogRedraw() {
    if (!openDialogs.empty()) redrawPending = true;
}

void resetDialogLoop() {
    outsideEvents = nullptr;
    redrawPending = false;
    openDialogs.clear();
}
