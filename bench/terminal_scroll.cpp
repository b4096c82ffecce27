// Bytes the terminal receives for one line of scrolling on a colourful
// picture of the art corpus: the Down key at the bottom row of the canvas
// window, through the real main loop and key handlers, then the frame the
// terminal display sends. The picture scrolls down to its end and starts
// again from the top (the jump back is not counted).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "terminal_pipe.h"
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/settings_block.h"
#include "editing/command_dispatch.h"
#include "loading/load_file.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/hosts/terminal_host.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

constexpr std::uint16_t kDownKey = 0x50E0;

void ScrollOneLine(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path original = fs::path(TESSARY_CORPUS_DIR) / "RA-ROUTE.ANS";
    if (!fs::exists(original)) {
        state.SkipWithError("no art corpus beside the checkout");
        return;
    }
    // A writable copy: the loader refuses read-only files.
    const fs::path picture = fs::temp_directory_path() / "tessary-bench-RA-ROUTE.ANS";
    fs::copy_file(original, picture, fs::copy_options::overwrite_existing);
    fs::permissions(picture, fs::perms::owner_read | fs::perms::owner_write);
    platform::heap::reset();
    platform::video::reset();
    platform::keyboard::reset();
    resetKeyboardInput();
    settings = defaultSettings();
    editorState = EditorState{};
    resetEditingState();
    installEditingHandlers();
    allocateCanvas(80, 1000);
    clearCanvas();
    loadFile(picture.string());
    fs::remove(picture);
    computeLayout();
    fullRedraw();
    redrawRequest = CanvasRedraw;

    TerminalPipe out;
    platform::setHost(platform::makeTerminalHost(out.in, out.write));
    const int lastScroll = 94 - layout.visibleRows;  // the picture has 94 lines
    auto toTop = [&] {
        viewport.scrollY = 0;
        viewport.cursorY = static_cast<std::int16_t>(layout.visibleRows);
        fullRedraw();
        platform::host()->present();
        out.drain();
    };
    toTop();

    std::size_t bytes = 0;
    for (auto _ : state) {
        if (viewport.scrollY >= lastScroll) {
            state.PauseTiming();
            toTop();
            state.ResumeTiming();
        }
        platform::keyboard::push(kDownKey);
        mainLoopPass();     // reads the key and scrolls
        redrawCanvas();     // what the next pass draws before it waits
        platform::host()->present();
        bytes += out.drain();
    }
    state.counters["terminal_bytes_per_line"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    platform::setHost(nullptr);
    out.drain();
    freeCanvas();
}

}  // namespace

BENCHMARK(ScrollOneLine);
