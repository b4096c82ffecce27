/*
 * Defines the main loop's shared handlers, typed character and loop steps, and which character
 * codes are typeable.
 */
#include "console/loop_hooks.h"

KeyHandlers keyHandlers;
std::uint8_t typedChar = 0;
LoopSteps loopSteps;

bool isTypeable(std::uint8_t ch) {
    switch (ch) {
        case 0: case 7: case 8: case 9: case 10: case 13: case 26:
            return false;
        default:
            return true;
    }
}

void resetTypedChar() { typedChar = 0; }
