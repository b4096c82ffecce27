#pragma once
// The editor on a benchmark terminal: a blank page, the state a fresh start
// leaves, and one key at a time through the real main loop.
#include <cstdint>
#include <memory>
#include <utility>

#include "console/canvas_view.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "platform/host.h"
#include "platform/hosts/terminal_host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/video.h"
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

inline void leaveTerminal(TerminalPipe& out) {
    platform::setHost(nullptr);
    out.drain();
    freeCanvas();
}
