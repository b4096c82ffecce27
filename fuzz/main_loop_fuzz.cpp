// The whole editor driven through its main loop on the headless display by
// random scripts of keys and mouse events: blocks and floating blocks, page
// switches, undo and redo, the dialogs, the font and palette editors, the
// graphics preview and the file browser, in a scratch directory of its own.
// After every event the cursor and the view must be inside the canvas; no
// input may crash, end the program or keep it from reading its next event
// (a script always ends: at most kMaxEvents events per input).
//
// The first byte sets the editor up (canvas width and lines, pages in
// extended memory, mouse, 25 or 50 rows, where the status bar is); every
// byte after it is a key from kKeys, or a mouse move or button change.
#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "blocks/block_selection.h"
#include "console/canvas_view.h"
#include "console/mouse_input.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "loading/browser_list.h"
#include "loading/file_browser.h"
#include "loading/load_file.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/machine.h"
#include "platform/standard_data.h"
#include "program/command_dispatch.h"
#include "program/main_loop.h"
#include "program/reset_all.h"
#include "program/startup.h"

namespace fs = std::filesystem;
using platform::ScriptEvent;

namespace {

constexpr std::size_t kMaxEvents = 1500;
// Looks at the input without waiting for it, one after another, before the
// program is taken to be stuck (a loop that never waits for its next event).
constexpr long kMaxPumpsInARow = 200'000;

// Keys of the editor and its dialogs. Left out: Alt+J (a shell) and the path
// separators "/" and "\" (a name typed into a dialog stays in the scratch
// directory).
const std::vector<std::uint16_t>& keyTable() {
    static const std::vector<std::uint16_t> keys = [] {
        std::vector<std::uint16_t> k = {
            0x011B, 0x1C0D, 0x0F09, 0x0F00, 0x0E08, 0x3920,                  // Esc Enter Tab Shift+Tab Backspace Space
            0x48E0, 0x50E0, 0x4BE0, 0x4DE0, 0x47E0, 0x4FE0, 0x49E0, 0x51E0,  // arrows, Home, End, PgUp, PgDn
            0x52E0, 0x53E0, 0x4800, 0x5000, 0x4B00, 0x4D00,                  // Ins Del, keypad arrows
            0x73E0, 0x74E0, 0x8DE0, 0x91E0, 0x77E0, 0x75E0, 0x84E0, 0x76E0,  // Ctrl+arrows, Ctrl+Home/End/PgUp/PgDn
            0x9800, 0xA000, 0x9B00, 0x9D00, 0x9700, 0x9F00, 0x9900, 0xA100,  // Alt+arrows, Alt+Home/End/PgUp/PgDn
            0x8500, 0x8600, 0x7200,                                          // F11 F12 Ctrl+PrtSc
        };
        for (int f = 0; f < 10; ++f) {
            k.push_back(static_cast<std::uint16_t>((0x3B + f) << 8));   // F1-F10
            k.push_back(static_cast<std::uint16_t>((0x68 + f) << 8));   // Alt+F1-F10
        }
        for (int d = 1; d <= 9; ++d) k.push_back(static_cast<std::uint16_t>((0x77 + d) << 8));   // Alt+1-9
        for (char c : std::string("abcdefghiklmnopqrstuvwxyz")) {   // Alt+letter, not J
            const std::uint16_t code = platform::keyCodeForCharacter(static_cast<std::uint8_t>(c));
            k.push_back(static_cast<std::uint16_t>(code & 0xFF00));
        }
        for (char c : std::string("abcdefghijklmnopqrstuvwxyz")) {
            const std::uint16_t code = platform::keyCodeForCharacter(static_cast<std::uint8_t>(c));
            k.push_back(static_cast<std::uint16_t>((code & 0xFF00) | (c - 'a' + 1)));   // Ctrl+letter
        }
        for (char c : std::string("abcdefmnorstxyzACEFMNRSY0123456789.-*?# "))
            k.push_back(platform::keyCodeForCharacter(static_cast<std::uint8_t>(c)));
        return k;
    }();
    return keys;
}

// The scratch directory the editor runs in: a few pictures and a directory
// for the browser, the program file whose settings block the dialogs write.
struct Scratch {
    fs::path root;
    Scratch() {
        char pattern[] = "/tmp/tessary-main-loop-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        root = pattern;
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("HOME", root.c_str(), 1);
        platform::dos::setOwnExecutable((root / "program").string());
        std::ofstream(root / "program") << "program";
        platform::resetMachine();
        if (!createSettingsBlock(vgaPalette, vgaFont8x16)) std::abort();
    }
    ~Scratch() {
        std::error_code error;
        fs::remove_all(root, error);
    }
    // The directory as every input finds it.
    void refill() const {
        std::error_code error;
        fs::current_path(root, error);
        for (const auto& entry : fs::directory_iterator(root, error))
            if (entry.path().filename() != "program") fs::remove_all(entry.path(), error);
        fs::create_directories(root / "sub", error);
        std::ofstream(root / "ONE.ANS", std::ios::binary) << "\x1b[1;31mred\x1b[0m plain\r\n\x1b[44m  blue  \r\n";
        std::ofstream(root / "TWO.TXT", std::ios::binary) << "two lines\r\nof text\r\n";
        std::ofstream(root / "sub" / "THREE.BIN", std::ios::binary) << std::string(320, 'x');
    }
    // Inside the scratch directory (a browser may have walked out of it).
    bool inside() const {
        std::error_code error;
        const fs::path here = fs::current_path(error);
        const auto [end, ignored] = std::mismatch(root.begin(), root.end(), here.begin(), here.end());
        return !error && end == root.end();
    }
};

const Scratch& scratch() {
    static const Scratch instance;
    return instance;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "main loop fuzz: %s (cursor %d,%d scroll %d,%d, window %d rows, canvas %dx%d, blockState %d)\n",
                 what, viewport.cursorX, viewport.cursorY, viewport.scrollX, viewport.scrollY, layout.visibleRows,
                 canvasWidth, canvasLines, blockState);
    std::abort();
}

// The cursor's cell is a cell of the canvas and the view starts inside it.
void checkCursorOnCanvas() {
    if (canvasLines == 0) return;
    const int column = viewport.scrollX + viewport.cursorX, line = viewport.scrollY + viewport.cursorY;
    if (viewport.scrollX < 0 || viewport.scrollY < 0 || column < 1 || column > canvasWidth || line < 1 ||
        line > canvasLines)
        fail("the cursor is off the canvas");
}

// Between two events of the main loop: the view and the cursor in their ranges.
void checkView() {
    checkCursorOnCanvas();
    if (canvasLines == 0) return;
    if (viewport.scrollX > canvasWidth - 80 || viewport.scrollY > std::max(0, canvasLines - layout.visibleRows) ||
        viewport.cursorX < 1 || viewport.cursorX > 80 || viewport.cursorY < 1 ||
        viewport.cursorY > layout.visibleRows)
        fail("the view is outside the canvas");
}

// The headless display, looking at the editor whenever it reads input: the
// cursor on the canvas, the program waiting for input now and then, and at
// every wait the scratch directory the current one (a browser that walked
// out of it is taken back, so nothing is written elsewhere).
class CheckingHost : public platform::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    void poll(int timeoutMs) override {
        checkCursorOnCanvas();
        if (timeoutMs > 0) {
            pumps_ = 0;
            if (!scratch().inside()) {
                std::error_code error;
                fs::current_path(scratch().root, error);
            }
        } else if (++pumps_ > kMaxPumpsInARow) {
            fail("the program reads input in a loop without ever waiting for it");
        }
        HeadlessHost::poll(timeoutMs);
    }

private:
    long pumps_ = 0;
};

std::vector<ScriptEvent> scriptOf(const std::uint8_t* data, std::size_t size) {
    using Kind = ScriptEvent::Kind;
    const auto& keys = keyTable();
    std::vector<ScriptEvent> script;
    for (std::size_t i = 0; i < size && script.size() < kMaxEvents; ++i) {
        const std::uint8_t b = data[i];
        if (b < 0xD0) {
            script.push_back({Kind::Key, keys[b % keys.size()], 0});
        } else if (b < 0xE0) {
            // To a cell of the driver's grid (the window's cells are 101..180).
            const int column = i + 1 < size ? 90 + data[++i] % 104 : 100;
            const int row = i + 1 < size ? 90 + data[++i] % 70 : 100;
            script.push_back({Kind::MouseCell, column, row});
        } else if (b < 0xF0) {
            script.push_back({Kind::MouseBy, ((b >> 2) & 3) - 1, (b & 3) - 1});
        } else if (b < 0xF8) {
            script.push_back({Kind::Buttons, b & 7, 0});
        } else {
            script.push_back({Kind::Idle, 0, 0});
        }
    }
    return script;
}

// The program's defaults and start-up, set up as the first byte says.
void startEditor(std::uint8_t setup) {
    platform::resetMachine();
    useDefaultSettings();
    resetAll();
    keyHandlers = KeyHandlers{};
    installEditingHandlers();
    installBlockHandlers();
    loadFileBrowser = browseFiles;
    vgaAvailable = true;

    const int width = setup & 0x01 ? 160 : 80;
    static constexpr int kLines[] = {0, 30, 25, 24};
    const int lines = kLines[(setup >> 1) & 3] != 0 ? kLines[(setup >> 1) & 3] : width == 160 ? 500 : 1000;
    allocateCanvas(width, lines);
    allocateBrowserPool();
    clearCanvas();
    takeLookFromSettings();
    currentPage = 1;
    if (setup & 0x08) {
        settings.xmsPages = 3;
        if (allocatePageStore(3)) storeCanvasIntoPages(3);
    }
    editorState.screenRows = setup & 0x20 ? 50 : 25;
    editorState.statusBarOnTop = (setup >> 6) == 1;
    editorState.statusBarHidden = (setup >> 6) == 2;
    applyScreenMode(editorState.screenRows);
    if (setup & 0x10) {
        mouseInit();
        if (mousePresent) mouseResetToView();
    }
}

void stopEditor() {
    platform::setHost(nullptr);
    if (xmsPagesActive) freePages(settings.xmsPages);
    xmsPagesActive = false;
    if (canvasLines > 0) freeCanvas();
    freeBrowserPool();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    scratch().refill();
    startEditor(data[0]);
    platform::setHost(std::make_unique<CheckingHost>(scriptOf(data + 1, size - 1)));
    try {
        while (!quitRequested) {
            mainLoopPass();
            checkView();
        }
    } catch (const platform::HostClosed&) {
    } catch (...) {
        fail("a run-time error reached the main loop (the program would end in its crash handler)");
    }
    stopEditor();
    return 0;
}
