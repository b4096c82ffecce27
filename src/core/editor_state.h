#pragma once
#include <cstdint>

// The live editing choices that persist: stored in the settings block and
// read back at start-up.

#pragma pack(push, 1)
struct EditorState {
    std::uint8_t fkeySet = 1;
    std::uint8_t artworxMode = 0;
    std::uint8_t statusBarHidden = 0;
    std::uint8_t statusBarOnTop = 0;
    std::uint8_t insertMode = 0;
    std::uint8_t greyscaleView = 0;
    std::uint8_t iceColors = 0;
    std::uint8_t screenRows = 25;
    std::uint8_t currentChar = 32;
    std::uint8_t currentAttr = 7;
};
#pragma pack(pop)
static_assert(sizeof(EditorState) == 10);
extern EditorState editorState;
