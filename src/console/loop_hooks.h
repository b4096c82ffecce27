#pragma once
#include <cstdint>

// What the editor's main loop shares with the subsystems plugged into it: the
// handlers they install for it, the character a key event types, and the
// loop's own steps for handlers that run them from inside an event.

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
void resetTypedChar();

// Whether typedChar places a character: every code but 0, 7, 8, 9, 10, 13 and 26.
bool isTypeable(std::uint8_t ch);

// The main loop's steps, for handlers that run them from inside an event: a
// block command whose block floats runs passes until it is put down, and a
// drawing tool lets the pointer move the cursor as a mouse event does. The
// main loop puts them in (installLoopSteps); wiring, not reset.
struct LoopSteps {
    void (*pass)() = nullptr;        // one pass: redraw, wait for an event, handle it
    void (*mouseEvent)() = nullptr;  // the mouse event just read
};
extern LoopSteps loopSteps;
