#include "console/dialog_loop.h"
#include <gtest/gtest.h>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "console/console_fixture.h"
#include "platform/host.h"

namespace {

constexpr std::uint16_t kEsc = 0x011B, kKeyA = 0x1E61, kKeyB = 0x3062, kKeyR = 0x1372;

// Hands the program one key each time it waits with an empty buffer; closed
// (the program is told no input will ever come) once the keys are used up.
class KeyScript : public platform::Host {
public:
    std::deque<std::uint16_t> keys;
    int waits = 0;
    void present() override {}
    void poll(int timeoutMs) override {
        if (timeoutMs <= 0 || platform::keyboard::buffered() > 0) return;
        ++waits;
        if (keys.empty()) return;
        platform::keyboard::push(keys.front());
        keys.pop_front();
    }
    bool closed() const override { return keys.empty(); }
};

// Logs its hooks: 'd' draw, 'R' redraw, 'k<char>' a key, 'i' a piece of idle work.
// Esc closes; 'r' asks for a redraw; 'a' answers Redraw; other keys Stay.
class Recorder : public Dialog {
public:
    explicit Recorder(std::string name, std::string& log) : name_(std::move(name)), log_(log) {}
    Dialog* inner = nullptr;  // opened by 'b'
    int closeOnMouseLook = 0;  // the look that closes, counted from 1; 0 never
    int idleWork = 0;          // pieces of work done one per idle turn

    void draw() override { log_ += name_ + "d "; }
    void redraw() override { log_ += name_ + "R "; }
    Turn handleKey(KeyEvent key) override {
        log_ += name_ + "k" + static_cast<char>(key.keyChar) + " ";
        if (key.keyChar == 27) return Turn::Close;
        if (key.keyChar == 'r') requestDialogRedraw();
        if (key.keyChar == 'b' && inner != nullptr) runModal(*inner);  // keyEvent is now the inner's Esc
        return key.keyChar == 'a' ? Turn::Redraw : Turn::Stay;
    }
    bool idle() override {
        if (idleWork == 0) return false;
        --idleWork;
        log_ += name_ + "i ";
        return true;
    }
    Turn handleMouse() override {
        ++looks_;
        return looks_ == closeOnMouseLook ? Turn::Close : Turn::Stay;
    }

private:
    std::string name_;
    std::string& log_;
    int looks_ = 0;
};

class DialogLoopTest : public ConsoleTest {
protected:
    KeyScript* script = nullptr;
    std::string log;

    void SetUp() override {
        ConsoleTest::SetUp();
        auto host = std::make_unique<KeyScript>();
        script = host.get();
        platform::setHost(std::move(host));
    }
    void feed(std::initializer_list<std::uint16_t> codes) { script->keys.insert(script->keys.end(), codes); }
};

TEST_F(DialogLoopTest, KeysReachTheDialogInOrderAndItsAnswerDecidesTheDrawing) {
    Recorder dialog("", log);
    feed({kKeyA, kKeyB, kEsc});
    runModal(dialog);
    EXPECT_EQ(log, "d ka d kb k\x1b ");
    EXPECT_EQ(keyEvent.keyChar, 27);
}

TEST_F(DialogLoopTest, ARedrawAskedFromOutsideDrawsEveryOpenDialogOutermostFirst) {
    Recorder outer("o", log), inner("i", log);
    outer.inner = &inner;
    // The outside source asks once, while the inner dialog runs (after its
    // first key); then a key asks again, through the entry point.
    int turnsSeen = 0;
    setOutsideEvents([&] { return log.find("ikb") != std::string::npos && ++turnsSeen == 1; });
    feed({kKeyB /* opens the inner dialog */, kKeyB, kKeyR, kEsc, kEsc});
    runModal(outer);
    EXPECT_EQ(log, "od okb id ikb oR iR ikr oR iR ik\x1b ok\x1b ");
}

TEST_F(DialogLoopTest, AnOutsideSourceThatHasNothingLeavesTheScreenAlone) {
    Recorder dialog("", log);
    int calls = 0;
    setOutsideEvents([&] {
        ++calls;
        return false;
    });
    feed({kKeyB, kEsc});
    runModal(dialog);
    EXPECT_EQ(log, "d kb k\x1b ");
    EXPECT_GE(calls, 2);
}

TEST_F(DialogLoopTest, TheMouseIsLookedAtWhileNoKeyWaitsAndCanCloseTheDialog) {
    Recorder dialog("", log);
    dialog.closeOnMouseLook = 2;
    feed({kKeyA, kEsc});  // Esc never read: the second look closes first
    runModal(dialog);
    EXPECT_EQ(log, "d ka d ");
}

TEST_F(DialogLoopTest, IdleWorkRunsWithoutWaitingUntilItIsDone) {
    Recorder dialog("", log);
    dialog.idleWork = 3;
    feed({kEsc});
    runModal(dialog);
    EXPECT_EQ(log, "d i i i k\x1b ");
    EXPECT_EQ(script->waits, 1);
}

TEST_F(DialogLoopTest, ADialogLeftByAClosedDisplayIsNoLongerDrawn) {
    Recorder gone("g", log);
    feed({kKeyA});
    EXPECT_THROW(runModal(gone), platform::HostClosed);
    log.clear();
    requestDialogRedraw();  // no dialog open: nothing to draw
    Recorder dialog("", log);
    bool asked = false;
    setOutsideEvents([&] { return !std::exchange(asked, true); });
    feed({kKeyB, kEsc});
    runModal(dialog);
    EXPECT_EQ(log, "d R kb k\x1b ");
}

TEST_F(DialogLoopTest, WaitForAnyKeyTakesOneKey) {
    feed({kKeyB, kKeyA});
    waitForAnyKey();
    EXPECT_EQ(keyEvent.keyChar, 'b');
    EXPECT_EQ(platform::keyboard::buffered(), 0);
}

}  // namespace
