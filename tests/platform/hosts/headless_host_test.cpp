#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <stdexcept>
#include <vector>
#include "platform/host.h"
#include "platform/input_wait.h"
#include "platform/hosts/headless_host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/outside_work.h"
#include "platform/raster.h"
#include "platform/video.h"
#include "temporary_directory.h"

using namespace platform;
using Kind = ScriptEvent::Kind;

namespace {
class Headless : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        setHost(nullptr);
        setOutsideWork({});
        keyboard::reset();
        mouse::reset();
        video::reset();
    }
    static void run(const std::string& script) {
        std::istringstream in(script);
        setHost(makeHeadlessHost(parseScript(in)));
    }
};

std::vector<std::uint8_t> rawSeen;
void keepRaw(std::uint8_t scan) { rawSeen.push_back(scan); }
}  // namespace

TEST_F(Headless, ScriptLinesBecomeEvents) {
    std::istringstream in(
        "# a session\n"
        "key 0x2D00\n"
        "  KEY Alt-X   # by name\n"
        "key up\n"
        "key f12\n"
        "key ctrl-a\n"
        "key alt-0\n"
        "text aB \\\\\\xB0\n"
        "scan 0x38\n"
        "scan 0xB8 0\n"
        "mouse 12 5\n"
        "mouseunits 800 -3\n"
        "mouseby -1 2\n"
        "button 1\n"
        "shift 0x08\n"
        "raster /tmp/screen.ppm 2\n"
        "raster screen.ppm\n"
        "\n"
        "idle\r\n");
    const std::vector<ScriptEvent> expected = {
        {Kind::Key, 0x2D00, 0}, {Kind::Key, 0x2D00, 0}, {Kind::Key, 0x48E0, 0},
        {Kind::Key, 0x8600, 0}, {Kind::Key, 0x1E01, 0}, {Kind::Key, 0x8100, 0},
        {Kind::Key, 0x1E61, 0}, {Kind::Key, 0x3042, 0}, {Kind::Key, 0x3920, 0},
        {Kind::Key, 0x2B5C, 0}, {Kind::Key, 0x00B0, 0},
        {Kind::Scan, 0x38, 0}, {Kind::Scan, 0xB8, 0},
        {Kind::MouseCell, 12, 5}, {Kind::MouseUnits, 800, -3}, {Kind::MouseBy, -1, 2},
        {Kind::Buttons, 1, 0}, {Kind::Shift, 8, 0}, {Kind::Raster, 2, 0, "/tmp/screen.ppm"},
        {Kind::Raster, 3, 0, "screen.ppm"}, {Kind::Idle, 0, 0},
    };
    EXPECT_EQ(parseScript(in), expected);
}

TEST_F(Headless, BadLinesAreReportedWithTheirNumber) {
    for (const char* bad : {"key nosuchkey", "key 0x10000", "mouse 1", "button x", "jump 3", "scan 0x100", "raster",
                            "raster a.ppm 4"}) {
        std::istringstream in(std::string("idle\n") + bad + "\n");
        try {
            parseScript(in);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
    }
}

// Work outside the script on its way (a drawing session's messages): an
// idle lasts until it has come in, however many waits that takes, and marks
// it once; the host's wake ends a wait. Without such work an idle is one wait.
int outsideMarks = 0;
bool outsideArrived = false;
TEST_F(Headless, AnIdleLastsWhileOutsideWorkIsOnItsWay) {
    outsideMarks = 0;
    outsideArrived = false;
    setOutsideWork({[] { ++outsideMarks; }, [] { return !outsideArrived; }});
    run("idle\ntext a\n");
    const auto& headless = static_cast<const HeadlessHost&>(*host());
    waitForInput(10);
    waitForInput(10);
    EXPECT_EQ(headless.remaining(), 2u);
    EXPECT_EQ(outsideMarks, 1);
    outsideArrived = true;
    host()->wake();
    waitForInput(10);
    EXPECT_EQ(headless.remaining(), 1u);
    waitForInput(10);
    EXPECT_EQ(keyboard::read(), 0x1E61);
    EXPECT_EQ(outsideMarks, 1);
}

TEST_F(Headless, EventsArriveOnlyWhileTheProgramWaitsWithAnEmptyBuffer) {
    run("text ab\nmouse 12 5\nbutton 1\n");
    pump();                                   // no waiting: nothing delivered
    EXPECT_EQ(keyboard::peek(), 0);
    waitForInput(10);
    waitForInput(10);                         // 'a' still buffered: nothing more
    EXPECT_EQ(keyboard::read(), 0x1E61);
    EXPECT_EQ(keyboard::read(), 0x3062);      // read waits and gets 'b'
    waitForInput(10);
    auto s = mouse::status();
    EXPECT_EQ(s.x, 12 * 8);
    EXPECT_EQ(s.y, 5 * 8);
    EXPECT_FALSE(hostClosed());
    waitForInput(10);
    EXPECT_EQ(mouse::status().buttons, 1);
    EXPECT_TRUE(hostClosed());
    EXPECT_THROW(waitForInput(10), HostClosed);
}

// A raster event writes the window's picture of the screen in the blink
// phases it names: a blinking character and the cursor, each shown or not.
TEST_F(Headless, RasterEventsWriteTheWindowsPictureInTheirPhases) {
    video::setMode(3);
    video::setBlink(true);
    video::cellAt(0, 0) = {'A', 0x8F};
    video::setCursorShape(0x06, 0x07);
    video::setCursorPosition(5, 2);
    const TemporaryDirectory dir;
    const std::string file = (dir.path / "screen.ppm").string();
    for (int phases = 0; phases < 4; ++phases) {
        SCOPED_TRACE(phases);
        run("raster " + file + " " + std::to_string(phases) + "\n");
        waitForInput(10);
        raster::Image image;
        raster::render(image, phases & 1, phases & 2);
        std::string expected = "P6\n720 400\n255\n";
        for (const std::uint32_t pixel : image.pixels)
            expected.append({static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)});
        std::ifstream in(file, std::ios::binary);
        const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(written == expected);
    }
}

TEST_F(Headless, ScanEventsReachTheRawHook) {
    run("scan 0x48\nkey down\nscan 0xC8\n");
    rawSeen.clear();
    keyboard::installRawHandler(keepRaw);
    waitForInput(10);
    EXPECT_EQ(rawSeen, (std::vector<std::uint8_t>{0x48}));
    waitForInput(10);
    EXPECT_EQ(rawSeen, (std::vector<std::uint8_t>{0x48, 0x50, 0xD0})) << "a key is pressed and released";
    waitForInput(10);
    EXPECT_EQ(rawSeen, (std::vector<std::uint8_t>{0x48, 0x50, 0xD0, 0xC8}));
    // A key by its code presses the key that gives it, whatever the shifts.
    run("key alt-1\nkey f11\nkey 0x8DE0\nkey 0x00B0\n");
    rawSeen.clear();
    for (int i = 0; i < 4; ++i) waitForInput(10);
    EXPECT_EQ(rawSeen, (std::vector<std::uint8_t>{0x02, 0x82, 0x57, 0xD7, 0x48, 0xC8}));
    keyboard::removeRawHandler();
    EXPECT_EQ(keyboard::peek(), 0);
}

TEST_F(Headless, ReplacingTheHostShutsTheOldOneDown) {
    struct Recording : Host {
        bool* down;
        explicit Recording(bool* flag) : down(flag) {}
        void present() override {}
        void poll(int) override {}
        void shutdown() override { *down = true; }
    };
    bool down = false;
    setHost(std::make_unique<Recording>(&down));
    EXPECT_FALSE(hostClosed());
    setHost(nullptr);
    EXPECT_TRUE(down);
    EXPECT_TRUE(hostClosed());
    keyboard::push(0x011B);
    EXPECT_NO_THROW(waitForInput(10));        // a buffered key is input enough
}

// A wait for the button to be let go takes the script's events even while
// keys fill the buffer (those past its 16 are lost, as on a PC), so the
// release arrives; a script that ends with the button down ends the wait.
TEST_F(Headless, AWaitForTheReleaseTakesEventsBehindBufferedKeys) {
    run("button 1\ntext abcdefghijklmnopqrst\nbutton 0\ntext u\n");
    waitForInput(10);
    ASSERT_EQ(mouse::status().buttons, 1);
    int waits = 0;
    while ((mouse::status().buttons & 1) && waits < 100) {
        waitForRelease(10);
        ++waits;
    }
    EXPECT_EQ(mouse::status().buttons, 0);
    EXPECT_EQ(waits, 21);
    EXPECT_EQ(keyboard::buffered(), 16);
    EXPECT_EQ(keyboard::read(), 0x1E61);

    keyboard::reset();
    run("button 1\ntext ab\n");
    waitForInput(10);
    EXPECT_THROW(
        while (mouse::status().buttons & 1) waitForRelease(10), HostClosed);
}

// A long job (a load) shows its progress line without waiting for input.
TEST_F(Headless, ProgressIsPresentedWithoutWaitingForInput) {
    run("idle\n");
    const auto* headless = static_cast<const HeadlessHost*>(host());
    const std::size_t before = headless->presents();
    presentProgress();
    EXPECT_EQ(headless->presents(), before + 1);
    EXPECT_EQ(headless->remaining(), 1u) << "no input taken";
}
