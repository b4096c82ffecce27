#pragma once
#include <cstdint>

// The editor's event loop: redraw what was asked for, wait for a key or the
// mouse, hand keys to the handler for the current blockState, type printable
// characters onto the canvas, and turn mouse motion and clicks into cursor
// movement and block selection.

// Handlers of the editing, movement and block subsystems, filled in by them at
// start-up. An empty entry consumes the key (or mouse action) and does nothing.
struct KeyHandlers {
    bool (*movement)() = nullptr;             // cursor-movement keys; true when it used mainKey
    void (*editing)() = nullptr;              // editing dispatcher (blockState 3)
    void (*marking)() = nullptr;              // block-marking keys (blockState 0 and 1)
    void (*floating)() = nullptr;             // floating-block keys (blockState 2)
    void (*startBlockSelection)() = nullptr;  // left button pressed while editing
    void (*waitBlockCommand)() = nullptr;     // marking finished: wait for the block command key
    void (*placeBlock)() = nullptr;           // left button pressed while a block floats
    // The drawing tools (blockState 3): a key before the others (true when
    // taken), whether a key draws on with the pen (its change kind is a
    // stroke), whether a button they act on is down, and a mouse event after
    // the cursor followed the pointer (true when taken).
    bool (*tool)() = nullptr;
    bool (*toolStroke)() = nullptr;
    bool (*toolWantsMouse)() = nullptr;
    bool (*toolMouse)() = nullptr;
};
extern KeyHandlers keyHandlers;

// The character this key event places on the canvas (0: none). The editing
// dispatcher sets it for keys that produce a character.
extern std::uint8_t typedChar;

// The loop's own state (typedChar). The handlers are wiring, installed once
// by main (and by the test fixtures), and are not reset.
void resetMainLoop();

// Whether typedChar places a character: every code but 0, 7, 8, 9, 10, 13 and 26.
bool isTypeable(std::uint8_t ch);

// Runs passes until quitRequested is set (runEditor then ends the program
// through orderlyExit).
void mainLoop();
// One pass: redraw, wait for an event, handle it.
void mainLoopPass();
void handleKeyEvent();     // the key just read (keyEvent)
void handleMouseEvent();
