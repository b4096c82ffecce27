#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>
#include <utility>

#include "pixels/graphics_probe.h"
#include "platform/hosts/terminal_host.h"
#include "platform/hosts/terminal_pixel_renderer.h"
#include "platform/input_wait.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/vga.h"
#include "platform/video.h"

using namespace platform;

namespace {

// The host on a pseudo-terminal for input and size, its output read from a
// pipe and fed to libvterm, a real terminal emulator.
class TerminalHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        video::reset();
        keyboard::reset();
        mouse::reset();
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        outRead_ = fds[0];
        outWrite_ = fds[1];
        fcntl(outRead_, F_SETPIPE_SZ, 1 << 20);
        fcntl(outRead_, F_SETFL, O_NONBLOCK);
        termios before{};
        tcgetattr(slave_, &before);
        lflagBefore_ = before.c_lflag;
        vt_ = vterm_new(25, 80);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }

    void TearDown() override {
        host_.reset();
        for (int fd : {master_, slave_, outRead_, outWrite_})
            if (fd >= 0) close(fd);
        vterm_free(vt_);
        video::reset();
        keyboard::reset();
        mouse::reset();
    }

    void start(bool mouse = true) { host_ = makeTerminalHost(slave_, outWrite_, mouse); }

    void resizeTerminal(int columns, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &ws);
        vterm_set_size(vt_, rows, columns);
        raise(SIGWINCH);
    }

    // Everything the host wrote since the last call, also fed to the terminal.
    std::string drain() {
        std::string all;
        char buf[65536];
        ssize_t n;
        while ((n = read(outRead_, buf, sizeof buf)) > 0) all.append(buf, static_cast<std::size_t>(n));
        vterm_input_write(vt_, all.data(), all.size());
        return all;
    }

    std::string frame() {
        host_->present();
        return drain();
    }

    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        host_->poll(200);
    }

    struct Seen { char32_t ch; std::uint32_t fg, bg; bool blink; };
    Seen cell(int column, int row) {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
        auto rgb = [&](VTermColor col) {
            vterm_screen_convert_color_to_rgb(screen_, &col);
            return std::uint32_t(col.rgb.red) << 16 | std::uint32_t(col.rgb.green) << 8 | col.rgb.blue;
        };
        return {c.chars[0], rgb(c.fg), rgb(c.bg), c.attrs.blink != 0};
    }

    // The text of a terminal row, without the blanks at its end.
    std::string rowText(int row) {
        std::string text;
        for (int column = 0; column < 80; ++column) {
            const char32_t ch = cell(column, row).ch;
            text += ch > 0 && ch < 0x80 ? static_cast<char>(ch) : ' ';
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    int master_ = -1, slave_ = -1, outRead_ = -1, outWrite_ = -1;
    tcflag_t lflagBefore_ = 0;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::unique_ptr<Host> host_;
};

constexpr std::uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kRed = 0xAA0000, kGrey = 0xAAAAAA,
                        kDarkGrey = 0x555555, kYellow = 0xFFFF55, kWhite = 0xFFFFFF;

void put(int column, int row, std::uint8_t ch, std::uint8_t attr) { video::cellAt(column, row) = Cell{ch, attr}; }

}  // namespace

// The colours at each depth, as libvterm takes them: 24-bit, the nearest of
// the 256-colour cube, the nearest of the 16 (VGA brown is ANSI 3, not red;
// a bright background is one of the bright eight).
TEST_F(TerminalHostTest, ColoursGoAtTheDepthChosen) {
    struct Case { const char* name; ColourChoice choice; bool indexed; int fg, bg; };
    const Case cases[] = {
        {"24-bit", ColourChoice::Direct, false, 0xAA5500, 0x5555FF},
        {"256", ColourChoice::Cube256, true, 16 + 36 * 3 + 6 * 1, 16 + 36 * 1 + 6 * 1 + 5},
        {"16", ColourChoice::Ansi16, true, 3, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        video::setBlink(false);  // bright backgrounds
        put(0, 0, 'A', 0x96);  // brown on light blue
        host_ = makeTerminalHost(slave_, outWrite_, true, nullptr, c.choice);
        frame();
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{0, 0}, &cell);
        ASSERT_EQ(VTERM_COLOR_IS_INDEXED(&cell.fg), c.indexed);
        if (c.indexed) {
            EXPECT_EQ(cell.fg.indexed.idx, c.fg);
            EXPECT_EQ(cell.bg.indexed.idx, c.bg);
        } else {
            EXPECT_EQ(this->cell(0, 0).fg, static_cast<std::uint32_t>(c.fg));
            EXPECT_EQ(this->cell(0, 0).bg, static_cast<std::uint32_t>(c.bg));
        }
        host_.reset();
        drain();
    }
}

// Without a choice: 24-bit where COLORTERM says so; else the terminal is
// asked (XTGETTCAP RGB, Tc) and gets 256 colours until it answers that it
// takes 24-bit ones, when everything is drawn again.
TEST_F(TerminalHostTest, TheTerminalSaysWhetherItTakes24BitColour) {
    struct KeptColorterm {
        const char* before = std::getenv("COLORTERM");
        const std::string kept = before ? before : "";
        ~KeptColorterm() {
            if (before) ::setenv("COLORTERM", kept.c_str(), 1);
            else ::unsetenv("COLORTERM");
        }
    } keptColorterm;
    put(0, 0, 'A', 0x06);
    ::setenv("COLORTERM", "truecolor", 1);
    host_ = makeTerminalHost(slave_, outWrite_, true, nullptr, ColourChoice::Automatic);
    std::string bytes = drain();
    EXPECT_EQ(bytes.find("\x1bP+q"), std::string::npos) << "COLORTERM told";
    frame();
    EXPECT_EQ(cell(0, 0).fg, 0xAA5500u);
    host_.reset();
    drain();

    ::unsetenv("COLORTERM");
    host_ = makeTerminalHost(slave_, outWrite_, true, nullptr, ColourChoice::Automatic);
    bytes = drain();
    EXPECT_NE(bytes.find("\x1bP+q524742\x1b\\"), std::string::npos);
    EXPECT_NE(bytes.find("\x1bP+q5463\x1b\\"), std::string::npos);
    frame();
    VTermScreenCell shown{};
    vterm_screen_get_cell(screen_, VTermPos{0, 0}, &shown);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown.fg));
    EXPECT_EQ(shown.fg.indexed.idx, 130);
    type("\x1bP0+r\x1b\\\x1bP1+r5463\x1b\\");  // no RGB; Tc
    frame();
    vterm_screen_get_cell(screen_, VTermPos{0, 0}, &shown);
    EXPECT_TRUE(VTERM_COLOR_IS_RGB(&shown.fg));
    EXPECT_EQ(cell(0, 0).fg, 0xAA5500u);
}

TEST_F(TerminalHostTest, FrameShowsGlyphsAndColoursWithNoRawControlBytes) {
    put(0, 0, 'A', 0x1F);
    put(1, 0, 0x1B, 0x07);
    put(2, 0, 0x07, 0x07);
    put(3, 0, 0x00, 0x07);
    put(4, 0, 0xB0, 0x4E);
    put(5, 0, 0x0D, 0x07);
    put(6, 0, 0x0A, 0x07);
    put(79, 24, 'Z', 0x70);
    start();
    std::string bytes = frame();
    for (unsigned char b : bytes) EXPECT_TRUE(b >= 32 || b == 0x1B) << "raw byte " << int(b);

    struct Case { int column, row; char32_t ch; std::uint32_t fg, bg; };
    const Case cases[] = {
        {0, 0, U'A', kWhite, kBlue}, {1, 0, U'←', kGrey, kBlack}, {2, 0, U'•', kGrey, kBlack},
        {3, 0, U' ', kGrey, kBlack}, {4, 0, U'░', kYellow, kRed},  {5, 0, U'♪', kGrey, kBlack},
        {6, 0, U'◙', kGrey, kBlack}, {7, 0, U' ', kGrey, kBlack},  {79, 24, U'Z', kBlack, kGrey},
    };
    for (const Case& c : cases) {
        Seen s = cell(c.column, c.row);
        EXPECT_EQ(s.ch, c.ch) << c.column << "," << c.row;
        EXPECT_EQ(s.fg, c.fg) << c.column << "," << c.row;
        EXPECT_EQ(s.bg, c.bg) << c.column << "," << c.row;
    }
    // The last cell did not scroll the screen.
    EXPECT_EQ(cell(0, 0).ch, U'A');
}

TEST_F(TerminalHostTest, OnlyChangesAreSent) {
    start();
    frame();
    EXPECT_EQ(frame(), "");  // nothing changed, nothing sent
    put(40, 12, 'x', 0x07);
    std::string one = frame();
    EXPECT_LT(one.size(), 20u) << one;
    EXPECT_EQ(cell(40, 12).ch, U'x');
    put(41, 12, 'y', 0x07);
    put(42, 12, 'z', 0x07);
    EXPECT_LT(frame().size(), 20u);
    EXPECT_EQ(cell(42, 12).ch, U'z');

    // A palette change recolours the cells that use the colour.
    put(0, 1, 'p', 0x01);
    frame();
    std::uint8_t* dac = vga::dacMutable();
    int entry = vga::attributePalette(1) & 0x3F;
    dac[entry * 3] = 63, dac[entry * 3 + 1] = 0, dac[entry * 3 + 2] = 63;
    frame();
    EXPECT_EQ(cell(0, 1).fg, 0xFF00FFu);
}

TEST_F(TerminalHostTest, BlinkOrBrightBackground) {
    put(0, 0, 'b', 0x8C);
    start();
    frame();
    Seen blink = cell(0, 0);
    EXPECT_TRUE(blink.blink);
    EXPECT_EQ(blink.bg, kBlack);
    video::setBlink(false);
    frame();
    Seen bright = cell(0, 0);
    EXPECT_FALSE(bright.blink);
    EXPECT_EQ(bright.bg, kDarkGrey);
}

TEST_F(TerminalHostTest, CursorFollowsTheEmulatedOne) {
    start();
    video::setCursorPosition(10, 5);
    std::string shown = frame();
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    EXPECT_EQ(pos.row, 5);
    EXPECT_EQ(pos.col, 10);
    EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos);
    video::setCursorShape(0x26, 0x07);
    EXPECT_NE(frame().find("\x1b[?25l"), std::string::npos);
}

TEST_F(TerminalHostTest, KeysReachTheKeyboardBuffer) {
    start();
    type("\x1b[1;5C");
    type("a\xc3\xa9");
    type("\x1b");
    // A lone ESC is taken as the key once the host's wait for more has run
    // out: poll until it comes (each poll wakes when that wait ends).
    for (int i = 0; i < 50 && keyboard::buffered() < 4; ++i) host_->poll(100);
    std::vector<std::uint16_t> got;
    while (keyboard::buffered() > 0) got.push_back(keyboard::read());
    EXPECT_EQ(got, (std::vector<std::uint16_t>{0x74E0, 0x1E61, 0x0082, 0x011B}));
}

TEST_F(TerminalHostTest, PastedTextWaitsForRoomInTheKeyBuffer) {
    start();
    std::string text = "The quick brown fox jumps over the lazy dog";
    type(text);
    std::string got;
    for (int i = 0; i < 100 && got.size() < text.size(); ++i) {
        while (keyboard::buffered() > 0) got += static_cast<char>(keyboard::read() & 0xFF);
        host_->poll(0);
    }
    EXPECT_EQ(got, text);
}

TEST_F(TerminalHostTest, RawHookSeesMakeThenBreakAndAltIsReleased) {
    static std::vector<std::uint8_t> scans;
    scans.clear();
    start();
    keyboard::installRawHandler([](std::uint8_t s) { scans.push_back(s); });
    type("\x1bv");
    EXPECT_EQ(scans, (std::vector<std::uint8_t>{0x2F}));
    EXPECT_EQ(keyboard::shiftFlags() & keyboard::kAlt, keyboard::kAlt);
    host_->poll(200);
    EXPECT_EQ(scans, (std::vector<std::uint8_t>{0x2F, 0xAF}));
    EXPECT_EQ(keyboard::shiftFlags(), 0);
    // Keys typed together reach the hook one make at a time.
    type("\x1b[A\x1b[B");
    EXPECT_EQ(scans.back(), 0x48);
    for (int i = 0; i < 10 && scans.size() < 6; ++i) host_->poll(100);
    EXPECT_EQ(scans, (std::vector<std::uint8_t>{0x2F, 0xAF, 0x48, 0xC8, 0x50, 0xD0}));
    keyboard::removeRawHandler();
}

TEST_F(TerminalHostTest, MouseMovesTheDriverFromTheCursorOrTheLastCell) {
    resizeTerminal(100, 30);  // screen centred at columns 10-89, rows 2-26
    start();
    frame();
    EXPECT_EQ(cell(10, 2).ch, U' ');
    mouse::driverReset();  // 320, 100; the cursor stands at 0,0
    struct Step { const char* bytes; int cursorColumn, cursorRow; int x, y; std::uint16_t buttons; };
    const Step steps[] = {
        {"\x1b[<35;16;8M", 0, 0, 320 + 5 * 8, 100 + 5 * 8, 0},  // cell 5,5: from the cursor
        {"\x1b[<35;17;8M", 0, 0, 320 + 6 * 8, 100 + 5 * 8, 0},  // cursor unmoved: from the last cell
        {"\x1b[<0;17;8M", 0, 0, 320 + 6 * 8, 100 + 5 * 8, 1},
        {"\x1b[<0;17;8m", 0, 0, 320 + 6 * 8, 100 + 5 * 8, 0},
        // The cursor moved by keys to 20,10: cell 3,5 counts from it.
        {"\x1b[<35;14;8M", 20, 10, 368 - 17 * 8, 140 - 5 * 8, 0},
        // Beyond the screen's corner (cell -10,-2): still motion.
        {"\x1b[<35;1;1M", 20, 10, 232 - 13 * 8, 100 - 7 * 8, 0},
    };
    for (const Step& st : steps) {
        video::setCursorPosition(st.cursorColumn, st.cursorRow);
        type(st.bytes);
        mouse::Status s = mouse::status();
        EXPECT_EQ(s.x, st.x) << testing::PrintToString(st.bytes);
        EXPECT_EQ(s.y, st.y) << testing::PrintToString(st.bytes);
        EXPECT_EQ(s.buttons, st.buttons) << testing::PrintToString(st.bytes);
    }
}

TEST_F(TerminalHostTest, MouseReportsOnlyWhenTheMouseIsWanted) {
    start();
    EXPECT_NE(drain().find("\x1b[?1003h"), std::string::npos);
    host_.reset();
    drain();
    start(false);
    const std::string modes = drain();
    EXPECT_NE(modes.find("\x1b[?1049h"), std::string::npos);
    EXPECT_EQ(modes.find("\x1b[?100"), std::string::npos) << "no mouse mode asked for";
}

TEST_F(TerminalHostTest, TooSmallTerminalSaysSoHoldsKeysBackAndRedrawsWhenItGrows) {
    put(0, 0, 'Q', 0x07);
    resizeTerminal(79, 30);
    start();
    std::string small = frame();
    EXPECT_NE(small.find("needs a terminal of at least 80 x 24"), std::string::npos);
    EXPECT_EQ(small.find('Q'), std::string::npos);
    type("ab");
    EXPECT_EQ(keyboard::buffered(), 0) << "keys typed blind wait";
    resizeTerminal(80, 23);
    host_->poll(0);
    EXPECT_EQ(keyboard::buffered(), 0);
    resizeTerminal(80, 24);
    frame();
    host_->poll(0);
    EXPECT_EQ(cell(0, 0).ch, U'Q');
    EXPECT_EQ(keyboard::buffered(), 2);
}

namespace {

constexpr std::uint32_t kStandardColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Colourful text, no two lines alike, as a picture scrolled by shift lines.
void fillRows(int rows, int shift) {
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 80; ++x) {
            const int line = y + shift;
            put(x, y, static_cast<std::uint8_t>('0' + (x * 7 + line) % 43),
                static_cast<std::uint8_t>(((line * 3 + x / 5) % 7 + 1) << 4 | ((x + line) % 15 + 1)));
        }
    }
}

}  // namespace

// What the terminal shows, row by row, is the emulated text memory: every
// frame row is, cell for cell in glyph and colour, a screen row; they come
// in order, the fixed row, a message row while one is set, and a run of the
// others that holds the cursor.
class TerminalScreenTest : public TerminalHostTest {
public:
    struct Size { int columns, rows, screenRows; };

    // A colourful screen of screenRows rows, its last the status bar (the
    // fixed row), in a terminal of the size.
    void startScreen(const Size& size) {
        video::setMode(3);
        if (size.screenRows == 50) video::loadFont8x8();
        video::setFixedRow(size.screenRows - 1);
        fillRows(size.screenRows, 0);
        for (int x = 0; x < 80; ++x) put(x, size.screenRows - 1, static_cast<std::uint8_t>('a' + x % 26), 0x30);
        resizeTerminal(size.columns, size.rows);
        start();
    }

    bool rowShown(int row, int left, int terminalRow) {
        for (int x = 0; x < 80; ++x) {
            const Cell c = video::cellAt(x, row);
            const Seen s = cell(left + x, terminalRow);
            if (s.ch != static_cast<char32_t>(c.ch) || s.fg != kStandardColours[c.attr & 15] ||
                s.bg != kStandardColours[(c.attr >> 4) & 7])
                return false;
        }
        return true;
    }

    void expectShown(int columns, int termRows, const std::string& where) {
        const int rows = video::textRows();
        const int shownRows = std::min(rows, termRows);
        const int left = (columns - 80) / 2, top = (termRows - shownRows) / 2;
        int previous = -1, previousOther = -1;
        bool fixedSeen = false, messageSeen = false, cursorSeen = false;
        for (int r = 0; r < shownRows; ++r) {
            int row = previous + 1;
            while (row < rows && !rowShown(row, left, top + r)) ++row;
            ASSERT_LT(row, rows) << where << ": frame row " << r << " is no screen row after " << previous;
            previous = row;
            fixedSeen |= row == video::fixedRow();
            messageSeen |= row == video::messageRow();
            if (row != video::fixedRow() && row != video::messageRow()) {
                EXPECT_TRUE(previousOther < 0 || row == previousOther + 1) << where << ": a gap before " << row;
                previousOther = row;
            }
            if (row == video::cursorRow()) {
                cursorSeen = true;
                VTermPos pos;
                vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
                EXPECT_EQ(pos.row, top + r) << where;
                EXPECT_EQ(pos.col, left + video::cursorColumn()) << where;
            }
        }
        EXPECT_TRUE(fixedSeen || video::fixedRow() < 0) << where;
        EXPECT_TRUE(messageSeen || video::messageRow() < 0) << where;
        EXPECT_TRUE(cursorSeen) << where;
    }
};

// A line left on the prompt row above the status bar (the row a short
// terminal would leave out while the cursor is at the top) stays in view
// with the cursor, also while the rows scroll, and goes when it is cleared.
TEST_F(TerminalScreenTest, AMessageRowStaysInViewWithTheCursorRow) {
    for (const Size size : {Size{80, 24, 25}, Size{80, 30, 50}, Size{80, 25, 25}}) {
        startScreen(size);
        const std::string where = std::to_string(size.columns) + "x" + std::to_string(size.rows) + " mode " +
                                  std::to_string(size.screenRows);
        for (const int cursorRow : {0, size.screenRows / 2, size.screenRows - 2}) {
            video::setCursorPosition(3, cursorRow);
            fillRows(size.screenRows - 1, cursorRow);
            for (int x = 0; x < 80; ++x) put(x, size.screenRows - 2, 'm', 0x1E);
            video::setMessageRow(size.screenRows - 2);
            frame();
            expectShown(size.columns, size.rows, where + " cursor row " + std::to_string(cursorRow));
            if (HasFatalFailure()) return;
            // The next key: the message row is covered again, the cursor moves one row.
            video::setMessageRow(-1);
            fillRows(size.screenRows - 1, cursorRow);
            video::setCursorPosition(3, cursorRow + 1);
            frame();
            expectShown(size.columns, size.rows, where + " cleared, cursor row " + std::to_string(cursorRow));
            if (HasFatalFailure()) return;
        }
        host_.reset();
        drain();
    }
}

TEST_F(TerminalScreenTest, CursorRowAndStatusBarStayInViewAtEverySize) {
    struct Size { int columns, rows; };
    for (const Size size : {Size{80, 24}, Size{80, 25}, Size{100, 30}, Size{80, 50}}) {
        for (const int screenRows : {25, 50}) {
            video::setMode(3);
            if (screenRows == 50) video::loadFont8x8();
            fillRows(screenRows, 0);
            video::setFixedRow(screenRows - 1);  // the status bar
            resizeTerminal(size.columns, size.rows);
            start();
            // Round the edges and corners of the canvas window, then back.
            const int bottom = screenRows - 2;
            const std::pair<int, int> steps[] = {{0, 0}, {79, 0}, {79, bottom}, {0, bottom}, {40, bottom / 2},
                                                 {0, 0}, {0, bottom}, {0, 0}};
            for (const auto& [column, row] : steps) {
                video::setCursorPosition(column, row);
                frame();
                expectShown(size.columns, size.rows,
                            std::to_string(size.columns) + "x" + std::to_string(size.rows) + " mode " +
                                std::to_string(screenRows) + " cursor " + std::to_string(column) + "," +
                                std::to_string(row));
                if (HasFatalFailure()) return;
            }
            host_.reset();
            drain();
        }
    }
}

TEST_F(TerminalScreenTest, ScrollingMovesRowsInTheTerminalAndSendsOnlyWhatIsNew) {
    for (const Size size : {Size{80, 25, 25}, Size{100, 30, 25}, Size{80, 24, 25}, Size{80, 30, 50}}) {
        startScreen(size);
        video::setCursorPosition(5, 3);
        frame();
        int shift = 0;
        for (const int by : {1, 1, 2, -1, -3, 5, 20, -20, 0}) {
            shift += by;
            fillRows(size.screenRows - 1, shift);  // the status bar row stays
            const std::string bytes = frame();
            const std::string where = std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                                      " mode " + std::to_string(size.screenRows) + " by " + std::to_string(by);
            expectShown(size.columns, size.rows, where);
            if (HasFatalFailure()) return;
            if (by == 1 || by == -1) {
                EXPECT_LT(bytes.size(), 2500u) << where;
            }
        }
        host_.reset();
        drain();
    }
}

// A dialog one row taller than the terminal leaves out its spare row (an
// empty one, or the status bar it does not use) and shows all the others,
// wherever the cursor is; without one, the window drops a row of it.
TEST_F(TerminalScreenTest, ADialogShowsEveryRowButItsSpareOne) {
    struct Case { int fixedRow, spareRow, cursorRow; };
    for (const Case c : {Case{-1, 23, 3}, Case{-1, 23, 20}, Case{24, 24, 0}, Case{24, 0, 12}}) {
        video::setMode(3);
        fillRows(25, 0);
        video::setFixedRow(c.fixedRow);
        video::setSpareRow(c.spareRow);
        video::setCursorPosition(5, c.cursorRow);
        resizeTerminal(80, 24);
        start();
        frame();
        int terminalRow = 0;
        for (int row = 0; row < 25; ++row) {
            if (row == c.spareRow) continue;
            EXPECT_TRUE(rowShown(row, 0, terminalRow)) << "row " << row << ", spare " << c.spareRow;
            ++terminalRow;
        }
        host_.reset();
        drain();
    }
    // Without a spare row the last row stays out while the cursor is at the top.
    video::setMode(3);
    fillRows(25, 0);
    video::setCursorPosition(5, 3);
    start();
    frame();
    EXPECT_FALSE(rowShown(24, 0, 23));
}

// Around the emulated screen of a larger terminal, and around the graphics
// preview, the terminal shows black, whatever its own background is.
TEST_F(TerminalScreenTest, TheMarginsAreBlack) {
    VTermColor foreground, background;
    vterm_color_rgb(&foreground, 0, 0, 0);
    vterm_color_rgb(&background, 0xFF, 0xFF, 0xFF);
    vterm_state_set_default_colors(vterm_obtain_state(vt_), &foreground, &background);
    startScreen(Size{100, 30, 25});
    video::setCursorPosition(5, 3);
    frame();
    auto marginsBlack = [&](const std::string& where) {
        for (const auto& [column, row] : {std::pair{0, 0}, std::pair{9, 15}, std::pair{95, 29}, std::pair{50, 1},
                                          std::pair{50, 28}, std::pair{99, 10}})
            EXPECT_EQ(cell(column, row).bg, kBlack) << where << " at " << column << "," << row;
    };
    marginsBlack("text");
    fillRows(24, 3);  // the rows scroll: rows come in across the whole width
    frame();
    marginsBlack("scrolled");
    video::setMode(0x13);
    frame();
    marginsBlack("graphics");
}

TEST_F(TerminalHostTest, GraphicsModeInHalfBlocks) {
    start();
    video::setMode(0x13);
    std::uint8_t* pixels = vga::frame13h();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pixels[y * 320 + x] = 4, pixels[(y + 4) * 320 + x] = 1;
    frame();
    Seen s = cell(0, 0);
    EXPECT_EQ(s.ch, U'▀');
    EXPECT_EQ(s.fg, kRed);
    EXPECT_EQ(s.bg, kBlue);
}

TEST_F(TerminalHostTest, GraphicsModeScaledToFitAndCentred) {
    resizeTerminal(80, 24);
    start();
    video::setMode(0x13);
    std::uint8_t* pixels = vga::frame13h();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x) pixels[y * 320 + x] = y < 5 ? 4 : 1;
    pixels[5] = 15;  // one white pixel of 25 in the next cell's upper square
    frame();
    // Five pixels a cell across and in each half: 64 x 20 cells, 8 columns and 2 rows in.
    EXPECT_EQ(cell(8, 2).ch, U'▀');
    EXPECT_EQ(cell(8, 2).fg, kRed);
    EXPECT_EQ(cell(8, 2).bg, kBlue);
    EXPECT_EQ(cell(9, 2).fg, 0x0A0A0Au) << "the average of its square";
    EXPECT_NE(cell(7, 2).ch, U'\u2580') << "outside the picture";
}

TEST_F(TerminalHostTest, AnotherFontShowsItsNearestStandardGlyphs) {
    put(0, 0, 'A', 0x07);
    put(1, 0, 'B', 0x07);
    start();
    EXPECT_EQ((frame(), cell(0, 0).ch), U'A');
    std::uint8_t* plane = vga::fontPlaneMutable();
    std::copy_n(plane + 32 * 'B', 16, plane + 32 * 'A');
    vga::noteChange();
    frame();
    EXPECT_EQ(cell(0, 0).ch, U'B');
    EXPECT_EQ(cell(1, 0).ch, U'B');
}

TEST_F(TerminalHostTest, ShutdownRestoresTheTerminalAndLeavesTheScreenVisible) {
    start();
    const char text[] = "Bye!";
    for (int i = 0; text[i]; ++i) put(i, 0, static_cast<std::uint8_t>(text[i]), 0x0E);
    put(0, 1, 0x01, 0x07);
    put(0, 5, 'N', 0x07);  // below the cursor: not printed
    video::setCursorPosition(0, 2);
    frame();
    host_->shutdown();
    host_->shutdown();  // once is enough; twice does no harm
    std::string bytes = drain();
    EXPECT_NE(bytes.find("\x1b[?1049l"), std::string::npos);
    EXPECT_EQ(bytes.find('N'), std::string::npos);
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, lflagBefore_);
    EXPECT_EQ(cell(0, 0).ch, U'B');
    EXPECT_EQ(cell(0, 0).fg, kYellow);
    EXPECT_EQ(cell(0, 1).ch, U'☺');
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    EXPECT_EQ(pos.row, 2);  // the empty cursor row is where the shell goes on
}

TEST_F(TerminalHostTest, SuspendAndResume) {
    const char line[] = "Shell";
    for (int i = 0; line[i]; ++i) put(i, 0, static_cast<std::uint8_t>(line[i]), 0x07);
    video::setCursorPosition(0, 1);
    start();
    frame();
    host_->suspend();
    const std::string handedOver = drain();
    EXPECT_NE(handedOver.find("\x1b[?1049l"), std::string::npos);
    EXPECT_GT(handedOver.find("Shell"), handedOver.find("\x1b[?1049l")) << "the screen's text, for the child";
    EXPECT_EQ(cell(0, 0).ch, U'S');
    termios cooked{};
    tcgetattr(slave_, &cooked);
    EXPECT_EQ(cooked.c_lflag, lflagBefore_);
    EXPECT_EQ(frame(), "");  // nothing drawn while a child has the terminal
    host_->resume();
    termios raw{};
    tcgetattr(slave_, &raw);
    EXPECT_EQ(raw.c_lflag & ICANON, 0u);
    std::string again = frame();
    EXPECT_NE(again.find('S'), std::string::npos);  // repainted in full
}

// A stop signal from outside gives the shell a normal terminal; SIGCONT
// (fg) takes it back and repaints the screen.
TEST_F(TerminalHostTest, StopAndContinue) {
    put(0, 0, 'S', 0x07);
    // The child gets a process group of its own whose parent (this process) is
    // in another group of the same session: a job-control shell's set-up. In an
    // orphaned group (tests started without a controlling job) the kernel would
    // discard the stop.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setpgid(0, 0);
        start();
        for (int i = 0; i < 200 && !host_->closed(); ++i) {
            host_->present();
            host_->poll(50);
        }
        host_.reset();
        _exit(0);
    }
    auto readFor = [&](int ms) {
        std::string all;
        for (int waited = 0; waited < ms; waited += 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            all += drain();
        }
        return all;
    };
    ::setpgid(child, child);
    std::string shown = readFor(300);
    ASSERT_NE(shown.find('S'), std::string::npos);
    kill(child, SIGTSTP);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    std::string left = readFor(100);
    EXPECT_NE(left.find("\x1b[?1049l"), std::string::npos);
    termios cooked{};
    tcgetattr(slave_, &cooked);
    EXPECT_EQ(cooked.c_lflag, lflagBefore_);

    kill(child, SIGCONT);
    std::string back = readFor(400);
    EXPECT_NE(back.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(back.find('S'), std::string::npos);  // repainted
    termios raw{};
    tcgetattr(slave_, &raw);
    EXPECT_EQ(raw.c_lflag & ICANON, 0u);

    kill(child, SIGTERM);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
}

TEST_F(TerminalHostTest, HangUpAndTerminationClose) {
    start();
    EXPECT_FALSE(host_->closed());
    raise(SIGTERM);
    host_->poll(0);
    EXPECT_TRUE(host_->closed());
    host_.reset();

    start();
    raise(SIGINT);  // from outside: in raw mode Ctrl+C is a key
    host_->poll(0);
    EXPECT_TRUE(host_->closed());
    host_.reset();

    start();
    close(master_);
    master_ = -1;
    host_->poll(100);
    EXPECT_TRUE(host_->closed());
}

// A wait for the left button to be let go takes the release from behind more
// keys than the keyboard buffer holds (the keys past its 16 are lost, as on a
// PC), and ends on a terminating signal and on hang-up.
TEST_F(TerminalHostTest, AWaitForTheReleaseTakesItFromBehindKeys) {
    setHost(makeTerminalHost(slave_, outWrite_));
    auto send = [&](const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    auto leftDown = [] { return (mouse::hostStatus().buttons & 1) != 0; };
    // Waits (each blocking until input comes) until the left button is up, at most `limit` of them.
    auto waitsForRelease = [&](int limit) {
        int waits = 0;
        while (leftDown() && waits < limit) {
            waitForRelease(200);
            ++waits;
        }
        return waits;
    };
    send("\x1b[<0;5;5M");
    for (int i = 0; i < 20 && !leftDown(); ++i) waitForInput(200);
    ASSERT_TRUE(leftDown());
    send(std::string(20, 'a') + "\x1b[<0;5;5m");
    waitsForRelease(20);
    EXPECT_FALSE(leftDown());
    EXPECT_EQ(keyboard::buffered(), 16);

    keyboard::reset();
    send("\x1b[<0;5;5Mab");
    for (int i = 0; i < 20 && !leftDown(); ++i) waitForInput(200);
    ASSERT_TRUE(leftDown());
    raise(SIGTERM);
    EXPECT_THROW(waitsForRelease(20), HostClosed);
    setHost(nullptr);
    drain();

    keyboard::reset();
    mouse::reset();
    setHost(makeTerminalHost(slave_, outWrite_));
    send("\x1b[<0;5;5Mab");
    for (int i = 0; i < 20 && !leftDown(); ++i) waitForInput(200);
    ASSERT_TRUE(leftDown());
    close(master_);
    master_ = -1;
    EXPECT_THROW(waitsForRelease(20), HostClosed);
    setHost(nullptr);
}

// Every other signal whose default would end the program ends the editor as
// SIGTERM does, so the terminal is put back; SIGPIPE is no reason to end it.
// The signals are handed back when the host shuts down.
TEST_F(TerminalHostTest, EveryEndingSignalClosesAndThePipeSignalIsIgnored) {
    for (const int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT,
                          SIGRTMIN, SIGRTMAX}) {
        start();
        drain();
        raise(sig);
        host_->poll(0);
        EXPECT_TRUE(host_->closed()) << strsignal(sig);
        host_.reset();
        EXPECT_NE(drain().find("\x1b[?1049l"), std::string::npos) << strsignal(sig);
        struct sigaction after {};
        sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_DFL) << strsignal(sig);
    }
    start();
    raise(SIGPIPE);
    host_->poll(0);
    EXPECT_FALSE(host_->closed());
    host_.reset();
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

// While a paste is being typed its progress stands on the last row; Esc
// stops it, and the row shows the screen again.
TEST_F(TerminalHostTest, APasteShowsItsProgressAndEscStopsIt) {
    put(0, 24, 'S', 0x07);
    start();
    type("\x1b[200~" + std::string(1000, 'a') + "\x1b[201~");
    int typed = 0;
    for (; keyboard::buffered() > 0; ++typed) keyboard::read();
    host_->poll(0);
    frame();
    auto lastRow = [&] {
        std::string row;
        for (int x = 0; x < 22; ++x) row += static_cast<char>(cell(x, 24).ch);
        return row;
    };
    EXPECT_EQ(lastRow(), "Pasting 3% (Esc stops)");
    type("\x1b");
    host_->poll(200);  // the buffer is full: this waits until the ESC is known to be the Esc key
    for (int i = 0; i < 20; ++i) {
        for (; keyboard::buffered() > 0; ++typed) keyboard::read();
        host_->poll(0);
    }
    EXPECT_EQ(typed, 32) << "the keys taken before the Esc, and no more";
    frame();
    EXPECT_EQ(cell(0, 24).ch, U'S');
}

// A terminal that knows SGR-pixel mouse reports (mode 1016) and says its cell
// size gets them switched on; the pointer's half of a cell is known from then.
// One that does not answer keeps reports in cells and the half unknown.
TEST_F(TerminalHostTest, PixelMouseReportsWhereTheTerminalKnowsThem) {
    start();
    const std::string questions = drain();
    EXPECT_NE(questions.find("\x1b[?1016$p"), std::string::npos);
    EXPECT_NE(questions.find("\x1b[16t"), std::string::npos);
    frame();
    mouse::driverReset();   // 320, 100; the cursor stands at 0,0
    type("\x1b[<35;6;3M");   // cells: column 5, row 2
    EXPECT_EQ(mouse::status().x, 320 + 5 * 8);
    EXPECT_EQ(mouse::pointerHalf(), -1);
    EXPECT_EQ(drain().find("\x1b[?1016h"), std::string::npos);

    type("\x1b[?1016;2$y\x1b[6;16;8t");   // known (reset), cells of 8 x 16 pixels
    EXPECT_NE(drain().find("\x1b[?1016h"), std::string::npos);
    type("\x1b[<35;41;60M");   // pixel 40, 59: column 5, row 3, lower half
    EXPECT_EQ(mouse::status().x, 320 + 5 * 8);
    EXPECT_EQ(mouse::status().y, 100 + 3 * 8);
    EXPECT_EQ(mouse::pointerHalf(), 1);
    type("\x1b[<35;41;50M");   // pixel row 49: row 3 still, upper half
    EXPECT_EQ(mouse::status().y, 100 + 3 * 8);
    EXPECT_EQ(mouse::pointerHalf(), 0);
    host_.reset();
    EXPECT_NE(drain().find("\x1b[?1016l"), std::string::npos) << "off again at the end";
}

namespace {

using terminal::CursorPlace;
using terminal::PointerPlace;
using terminal::ScreenState;
using terminal::TerminalRenderer;
using terminal::TerminalSize;

// A renderer that records what the session hands it and draws a fixed text.
struct Recorded {
    bool fits = true;
    int frames = 0;
    bool redrawPending = false, drewAll = false;  // told to redraw all before the last frame
    ScreenState screen;
    TerminalSize size;
    std::pair<int, int> pointerAsked{-1, -1};
};

class RecordingRenderer : public TerminalRenderer {
public:
    explicit RecordingRenderer(Recorded& r) : r_(r) {}
    bool fits(bool, const TerminalSize&) const override { return r_.fits; }
    void redrawAll() override { r_.redrawPending = true; }
    CursorPlace draw(const ScreenState& screen, const TerminalSize& size, std::string& out) override {
        ++r_.frames;
        r_.drewAll = std::exchange(r_.redrawPending, false);
        r_.screen = screen;
        r_.size = size;
        out += "\x1b[HFRAME\x1b[4;8H";
        return {true, 7, 3};
    }
    PointerPlace pointerAt(int column, int row) const override {
        r_.pointerAsked = {column, row};
        return {column * 2, row * 3, 4, 5};
    }

private:
    Recorded& r_;
};

}  // namespace

// The session draws through the renderer it is given: each frame gets the
// screen (cells, font, palette, cursor) and the terminal's size with its
// cell size in pixels once the terminal says it; the renderer's bytes go
// out, the cursor shows where it says, and a resize has everything redrawn.
TEST_F(TerminalHostTest, FramesAreDrawnByTheRendererGiven) {
    Recorded r;
    put(2, 1, 'R', 0x1E);
    video::setCursorPosition(9, 4);
    host_ = makeTerminalHost(slave_, outWrite_, true, std::make_unique<RecordingRenderer>(r));
    drain();
    const std::string bytes = frame();
    EXPECT_NE(bytes.find("FRAME"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b[?25h"), std::string::npos);
    ASSERT_EQ(r.frames, 1);
    EXPECT_TRUE(r.drewAll);
    EXPECT_FALSE(r.screen.graphics);
    EXPECT_EQ(r.screen.cells[80 + 2], (Cell{'R', 0x1E}));
    EXPECT_EQ(r.screen.font, vga::fontPlane());
    EXPECT_EQ(r.screen.fontHeight, 16);
    EXPECT_EQ(r.screen.colours[1], kBlue);
    EXPECT_EQ(r.screen.cursor.column, 9);
    EXPECT_EQ(r.screen.cursor.row, 4);
    EXPECT_EQ(r.screen.lastRowOverlay, nullptr);
    EXPECT_EQ(r.size.columns, 80);
    EXPECT_EQ(r.size.rows, 25);
    EXPECT_EQ(r.size.cellWidth, 0) << "not reported yet";
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    EXPECT_EQ(pos.row, 3);
    EXPECT_EQ(pos.col, 7);

    type("\x1b[6;16;8t");  // cells of 8 x 16 pixels
    frame();
    EXPECT_FALSE(r.drewAll);
    EXPECT_EQ(r.size.cellWidth, 8);
    EXPECT_EQ(r.size.cellHeight, 16);

    video::setMode(0x13);
    frame();
    EXPECT_TRUE(r.screen.graphics);
    EXPECT_EQ(r.screen.pixels, vga::frame13h());
    EXPECT_EQ(r.screen.dac[4], kRed);

    mouse::driverReset();
    type("\x1b[<35;6;3M");
    EXPECT_EQ(r.pointerAsked, (std::pair{5, 2}));
    resizeTerminal(100, 30);
    frame();
    EXPECT_TRUE(r.drewAll);
    EXPECT_EQ(r.size.columns, 100);
    resizeTerminal(100, 30);  // a size signal that changes no size
    EXPECT_EQ(frame().find("\x1b[16t"), std::string::npos) << "no question asked again";
    EXPECT_FALSE(r.drewAll);
}

// A renderer that cannot show the screen in the terminal gets no frames: the
// notice stands instead and keys wait; once it fits, all is drawn anew.
TEST_F(TerminalHostTest, ARendererThatDoesNotFitGivesWayToTheNotice) {
    Recorded r;
    r.fits = false;
    host_ = makeTerminalHost(slave_, outWrite_, true, std::make_unique<RecordingRenderer>(r));
    EXPECT_NE(frame().find("Enlarge it to continue"), std::string::npos);
    EXPECT_EQ(r.frames, 0);
    type("a");
    EXPECT_EQ(keyboard::buffered(), 0);
    r.fits = true;
    host_->poll(0);
    EXPECT_EQ(keyboard::buffered(), 1);
    frame();
    EXPECT_EQ(r.frames, 1);
    EXPECT_TRUE(r.drewAll);
}

// A terminal that says which graphics it draws only after the start's wait
// (a slow link): the editor starts in characters, saying so when pixels are
// always wanted, and switches to pixels when the answers come. The kitty
// query goes out only once the device attributes said the terminal is one
// that swallows it. Back from a shell, the questions unanswered are asked
// again.
TEST_F(TerminalHostTest, GraphicsAnswersAfterTheStartsWaitSwitchToPixels) {
    host_ = makeTerminalHost(slave_, outWrite_, true, terminal::makePixelRenderer({}, terminal::PixelUse::Always, 0));
    const std::string questions = drain();
    EXPECT_NE(questions.find(pixels::kGraphicsQuestions), std::string::npos);
    EXPECT_EQ(questions.find("\x1b_G"), std::string::npos);
    put(0, 0, 'A', 0x1F);
    EXPECT_EQ(frame().find("\x1bP"), std::string::npos);
    EXPECT_EQ(cell(0, 0).ch, U'A');
    EXPECT_EQ(rowText(24), "The terminal has not said which graphics it draws: characters until it does");
    host_->suspend();  // a shell: what the terminal sent meanwhile is flushed at the return
    host_->resume();
    EXPECT_NE(drain().find(pixels::kGraphicsQuestions), std::string::npos) << "asked again";

    type("\x1b[6;16;9t\x1b[?1;0;256S\x1b[?2;0;1000;1000S\x1b[?63;4c");  // the cell size; xterm's answers
    EXPECT_EQ(drain(), pixels::kKittyQuestions);
    EXPECT_EQ(frame().find("\x1bP"), std::string::npos) << "the last answer is awaited";
    type("\x1b[?63;4c");
    EXPECT_NE(frame().find("\x1bP"), std::string::npos) << "Sixel pictures";
}

// The start waits for the answers and ends with them, not with its time;
// keys typed meanwhile are typed after. An rxvt-unicode (a VT100 by its
// device attributes, which prints strings it does not know) is never sent the
// kitty query; with pixels always wanted the user is told there are none, a
// note that goes with the next key.
TEST_F(TerminalHostTest, TheStartWaitsForTheGraphicsAnswersAndKeepsTheKeysTyped) {
    std::string seen;
    std::thread terminal([&] {
        // The terminal answers once the questions came (bounded: a host that
        // never asks fails the test rather than hanging it).
        char buf[4096];
        for (int reads = 0; seen.find(pixels::kGraphicsQuestions) == std::string::npos && reads < 1000; ++reads) {
            pollfd p{outRead_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) break;
            const ssize_t n = read(outRead_, buf, sizeof buf);
            if (n > 0) seen.append(buf, static_cast<std::size_t>(n));
        }
        const std::string answers = "q\x1b[?1;2c";
        EXPECT_EQ(write(master_, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    });
    host_ = makeTerminalHost(slave_, outWrite_, true, terminal::makePixelRenderer({}, terminal::PixelUse::Always, 60000));
    terminal.join();
    vterm_input_write(vt_, seen.data(), seen.size());
    EXPECT_EQ((seen + drain()).find("\x1b_G"), std::string::npos) << "no kitty query";
    frame();
    EXPECT_EQ(rowText(24), "The terminal draws neither Sixel nor kitty graphics: characters only");
    host_->poll(0);
    ASSERT_EQ(keyboard::buffered(), 1);
    EXPECT_EQ(keyboard::read() & 0xFF, 'q');
    frame();
    EXPECT_EQ(rowText(24), "");
}
