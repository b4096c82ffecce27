#pragma once
#include <cstdint>
#include <string>
#include "core/editor_state.h"
#include "core/limits.h"
#include "core/pascal_string.h"
#include "core/sauce_record.h"

// The persisted configuration: one 5,371-byte block at the end of the
// program's own executable, and the live copies the program works with.

#pragma pack(push, 1)
struct Settings {
    std::uint16_t screenColumns = 80;
    std::uint8_t allocateXms = 1;
    std::uint8_t xmsPages = 3;
    std::uint8_t highlightUnderCursor = 0;
    std::uint8_t deleteFollowsInsert = 0;
    std::uint8_t insertOnTab = 0;
    PascalString<12> defaultFileMask;
    std::uint8_t sortFiles = 1;
    std::uint8_t alwaysResetMask = 0;
    std::uint8_t showFileInfo = 1;
    std::uint8_t showSauceDescriptions = 0;
    std::uint8_t fileExistsAction = 1;   // 0 overwrite, 1 backup file, 2 sequential backups
    std::uint8_t addEofChar = 1;
    PascalString<3> extAnsi, extAscii, extBinary, extArtworx, extIcedraw, extPcboard,
        extPipecode, extPascal, extC, extAssembler, extPalette, extFont;
    PascalString<20> defaultAuthor;
    PascalString<20> defaultGroup;
    std::uint8_t addSauceByDefault = 0;
};
static_assert(sizeof(Settings) == 117);

struct NameTableEntry {
    PascalString<20> name;
    std::int32_t value = 0;
    std::uint16_t word = 0;
    std::uint8_t flag = 0;
};
static_assert(sizeof(NameTableEntry) == 28);

struct SettingsBlock {
    char signature[19];
    Settings settings;
    EditorState editorState;
    NameTableEntry nameTable[16];
    std::uint8_t functionKeySets[20][10];
    std::uint8_t tabStops[160];
    std::uint8_t paletteTable[192];
    std::uint8_t fontTable[4096];
    std::uint8_t endMark;
    SauceRecord sauce;
};
static_assert(sizeof(SettingsBlock) == 5371);
#pragma pack(pop)

inline constexpr int kSettingsBlockSize = 5371;

// Live copies (editorState lives in core/editor_state.h).
extern Settings settings;
extern NameTableEntry nameTable[16];
extern std::uint8_t functionKeySets[20][10];   // set 1 first, F1 first
extern std::uint8_t tabStops[160];             // column 1 first; 1 = stop
extern std::uint8_t paletteTable[192];
extern std::uint8_t fontTable[4096];

// The built-in default function-key sets (also what the editor's "default keys" restores).
extern const std::uint8_t defaultFunctionKeySets[20][10];

// The settings a new block starts with.
Settings defaultSettings();
// The live copies (but the palette and font tables) as a new block has them:
// the default settings and editing state, name table, function keys and a
// tab stop every 8 columns.
void useDefaultSettings();

// Reads the block at the end of the executable into the live copies; false
// when the file or the block's signature is missing. A page count outside
// 1..9 is read as the default.
//
// A user's own settings file (settingsLocation when in use) holds exactly
// the block's bytes and is read after the executable's block: it wins.
bool readSettingsBlock();
// Forgets the block read and where it is kept (which file, the user's or
// the executable, and which executable file), as in a program that has read
// none: what readSettingsBlock learns, beside the live copies, which it
// leaves alone. For whoever stands for a fresh run (the test fixtures).
void resetSettingsBlock();
// Writes the live copies back, only when the block's bytes changed: into the
// executable, or into the user's own file when the executable cannot be
// written (installed system-wide, or read-only on purpose) or that file is
// already in use. The executable is never replaced when it is read-only.
// Returns an empty text when the settings are stored (or were already),
// else why they could not be (a file cannot be read or no new file can be
// made beside it); errors after that throw.
std::string writeSettingsBlock();
// The live copies differ from the block where the settings are kept: the
// next writeSettingsBlock writes.
bool settingsBlockChanged();
// Where the settings are kept now: the executable or the user's file.
std::string settingsLocation();
bool settingsInUserFile();
// The user's own settings file: $XDG_CONFIG_HOME/tessary/settings, else
// ~/.config/tessary/settings; empty when neither can be found.
std::string userSettingsPath();
// Appends a block with every default, the palette (192 bytes) and font
// (4,096 bytes) given; false when the new file could not be created beside
// the executable (other write failures throw).
bool createSettingsBlock(const std::uint8_t* palette, const std::uint8_t* font);
