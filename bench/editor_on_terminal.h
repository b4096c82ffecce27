#pragma once
// The editor on a benchmark terminal: a blank page, the state a fresh start
// leaves, and one key at a time through the real main loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>

#include "console/canvas_view.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/load_file.h"
#include "platform/host.h"
#include "platform/hosts/terminal_host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "program/command_dispatch.h"
#include "program/main_loop.h"
#include "program/reset_all.h"
#include "terminal_pipe.h"

// A blank 80-column page of 1,000 lines with the default settings.
inline void startBlankPage() {
    platform::resetMachine();
    settings = defaultSettings();
    editorState = EditorState{};
    resetAll();
    allocateCanvas(80, 1000);
    clearCanvas();
}

// A picture of the art corpus (TESSARY_CORPUS_DIR) on a blank page, with the
// editing keys installed, through a writable copy (the loader refuses
// read-only files); the VGA is there for a picture with its own font when
// asked. False, with the benchmark skipped, without the corpus.
inline bool startCorpusPicture(benchmark::State& state, const char* name, bool vga = false) {
    namespace fs = std::filesystem;
    const fs::path original = fs::path(TESSARY_CORPUS_DIR) / name;
    if (!fs::exists(original)) {
        state.SkipWithError("no art corpus beside the checkout");
        return false;
    }
    const fs::path picture = fs::temp_directory_path() / (std::string("tessary-bench-") + name);
    fs::copy_file(original, picture, fs::copy_options::overwrite_existing);
    fs::permissions(picture, fs::perms::owner_read | fs::perms::owner_write);
    startBlankPage();
    if (vga) vgaAvailable = true;
    installEditingHandlers();
    loadFile(picture.string());
    fs::remove(picture);
    return true;
}

// Shows the page in full on a terminal display writing into out, drawn by
// the renderer given (the cell renderer by default).
inline void showOnTerminal(TerminalPipe& out, std::unique_ptr<platform::terminal::TerminalRenderer> renderer = nullptr) {
    computeLayout();
    fullRedraw();
    redrawRequest = CanvasRedraw;
    platform::setHost(platform::makeTerminalHost(out.in, out.write, true, std::move(renderer)));
    platform::host()->present();
    out.drain();
}

// One key as the editor handles it: the main loop reads and acts on it, the
// next pass redraws the canvas window and the display sends the frame when
// the loop waits. Answers the bytes the terminal received.
inline std::size_t keyThroughMainLoop(TerminalPipe& out, std::uint16_t key) {
    platform::keyboard::push(key);
    mainLoopPass();
    redrawCanvas();
    platform::host()->present();
    return out.drain();
}

// A letter key per iteration in the current colour, the cursor walking
// along a row and starting it again: the bytes per typed character.
inline void typeCharacters(benchmark::State& state, TerminalPipe& out) {
    std::size_t bytes = 0;
    std::uint8_t step = 0;
    for (auto _ : state) {
        if (viewport.cursorX == 80) viewport.cursorX = 1;
        bytes += keyThroughMainLoop(out, static_cast<std::uint16_t>(0x1E00 | ('a' + step++ % 26)));
    }
    state.counters["terminal_bytes_per_char"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// The Down key per iteration at the bottom row of the canvas window, which
// scrolls the picture (its last line given) down to its end and then starts
// again from the top (the jump back is not counted): the bytes per line.
inline void scrollLineByLine(benchmark::State& state, TerminalPipe& out, int pictureLines) {
    constexpr std::uint16_t kDownKey = 0x50E0;
    const int lastScroll = pictureLines - layout.visibleRows;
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
        bytes += keyThroughMainLoop(out, kDownKey);
    }
    state.counters["terminal_bytes_per_line"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

inline void leaveTerminal(TerminalPipe& out) {
    platform::setHost(nullptr);
    out.drain();
    freeCanvas();
}
