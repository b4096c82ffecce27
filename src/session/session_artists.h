#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The others in a drawing session as this editor shows them: each one's
// handle, colour and cursor, drawn over the canvas window (never into the
// cells), and the status bar's field that says who is in. Also when this
// editor's own cursor is due to go out: as it moves, at most every
// kCursorInterval, its last place always.

// The page that holds the session's picture.
inline constexpr int kSessionPage = 1;

inline constexpr std::chrono::milliseconds kCursorInterval{50};

void artistJoined(std::uint16_t client, const std::string& handle);
void artistLeft(std::uint16_t client);
// An artist's cursor, 0-based on the picture.
void artistMoved(std::uint16_t client, int column, int line);
// The others' handles, by client number.
std::vector<std::string> artistHandles();

// An artist's colour (1-6, dark enough for white on it): the same for the
// same client number on every screen.
std::uint8_t artistColour(std::uint16_t client);

// The others' cursors over screenBuffer: their cell white on their colour,
// their handle in the same colours on the line above (below on the window's
// first row).
// Only while the session's page is shown.
void drawOtherCursors();
// " N in: you, ann, bob" on blue, width cells, handles that do not fit
// counted as "+N".
std::string whoIsInField(int width);

// " text" on red, width cells: the field while the session is lost.
std::string sessionTroubleField(int width, const std::string& text);

// Whether the own cursor (0-based) is to be sent now: it moved since it was
// last sent and kCursorInterval has passed since then (always, with force).
// Takes it as sent when so.
bool ownCursorDue(int column, int line, std::chrono::steady_clock::time_point now, bool force = false);

// Nobody known, no cursor sent. Part of resetAll.
void resetSessionArtists();
