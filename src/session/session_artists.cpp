/*
 * Tracks the other artists of a drawing session and draws them over the screen, and paces when
 * this editor's own cursor goes out. Two pieces of state are shared: a map of the others keyed by
 * client number, and the last cursor place sent. artistJoined, artistLeft and artistMoved change
 * the map and ask for an overlay redraw. drawOtherCursors and whoIsInField read the map, and
 * because it is ordered, handles always come out in client-number order. resetSessionArtists
 * empties both pieces of state.
 */
#include "session/session_artists.h"
#include <algorithm>
#include <map>
#include "console/canvas_view.h"
#include "console/pipe_text.h"
#include "console/screen_overlay.h"
#include "console/text_helpers.h"
#include "core/canvas.h"

namespace {

// One other artist. Its cursor stays unknown until its first move, and drawOtherCursors skips it
// until then.
struct OtherArtist {
    std::string handle;
    int column = -1;  // 0-based; -1 until its first cursor message
    int line = -1;
};
std::map<std::uint16_t, OtherArtist> others;

// The cursor place last reported as due, and when. A column of -1 means nothing has been sent yet.
struct SentCursor {
    int column = -1, line = -1;
    std::chrono::steady_clock::time_point at{};
} sent;

constexpr std::uint8_t kWhite = 15;
// Six background colours, picked by client number in artistColour.
constexpr std::uint8_t kColours[] = {4, 2, 6, 3, 5, 1};  // red, green, brown, cyan, magenta, blue

}  // namespace

void artistJoined(std::uint16_t client, const std::string& handle) {
    // A repeated join for the same client replaces the entry, which forgets the old cursor.
    others[client] = OtherArtist{handle};
    requestOverlayRedraw();
}

void artistLeft(std::uint16_t client) {
    // A redraw is requested only when a client was actually removed.
    if (others.erase(client) != 0) requestOverlayRedraw();
}

void artistMoved(std::uint16_t client, int column, int line) {
    const auto found = others.find(client);
    // Moves from unknown clients are dropped. A move to the same place causes no redraw.
    if (found == others.end() || (found->second.column == column && found->second.line == line)) return;
    found->second.column = column;
    found->second.line = line;
    // On other pages the place is still stored, so it shows up once the session page is drawn
    // again.
    if (currentPage == kSessionPage) requestOverlayRedraw();
}

std::vector<std::string> artistHandles() {
    std::vector<std::string> handles;
    for (const auto& [client, artist] : others) handles.push_back(artist.handle);
    return handles;
}

// The index is the client number modulo 6. For example, client 7 gives index 1, which is colour 2,
// and client 0 gives colour 4.
std::uint8_t artistColour(std::uint16_t client) { return kColours[client % std::size(kColours)]; }

void drawOtherCursors() {
    if (currentPage != kSessionPage) return;
    const int rows = std::clamp(layout.visibleRows, 0, platform::video::kMaxRows);
    constexpr int columns = platform::video::kColumns;
    for (const auto& [client, artist] : others) {
        if (artist.column < 0) continue;
        // This converts a 0-based picture place to a 1-based window place. Column 10 with scrollX
        // 5 lands on x 6.
        const int x = artist.column + 1 - viewport.scrollX;
        const int y = artist.line + 1 - viewport.scrollY;
        if (x < 1 || x > columns || y < 1 || y > rows) continue;
        // The colour goes in the high nibble as the background and white in the low nibble as the
        // foreground. Colour 4 gives 0x4F.
        const auto attr = static_cast<std::uint8_t>(artistColour(client) << 4 | kWhite);
        // Only the attribute changes, so the character under the cursor stays visible.
        screenBuffer[y - 1][x - 1].attr = attr;
        const int labelRow = y > 1 ? y - 1 : y + 1;
        // The label goes above the cursor, or below it on the window's first row. When the window
        // has only one row there is no room, and the label is dropped.
        if (labelRow > rows) continue;
        const int length = std::min<int>(static_cast<int>(artist.handle.size()), columns);
        // The label shifts left so it ends at the right edge. With 80 columns, a 5-letter handle
        // and x 78, it starts at column 76.
        const int first = std::min(x, columns - length + 1);
        for (int i = 0; i < length; ++i)
            screenBuffer[labelRow - 1][first + i - 1] = Cell{static_cast<std::uint8_t>(artist.handle[i]), attr};
    }
}

std::string whoIsInField(int width) {
    const std::string head = " " + numberText(static_cast<int>(others.size()) + 1) + " in: you";
    std::string names = head;
    std::size_t shown = 0;
    for (const auto& [client, artist] : others) {
        // The count includes the entry being considered.
        const std::size_t left = others.size() - shown - 1;
        // What stays needed after this name: " +N" for the rest, if any.
        const std::size_t tail = left == 0 ? 0 : 2 + numberText(static_cast<int>(left)).size();
        // A name is added only if there is still room for the " +N" of the names after it. At
        // width 20 with ann and bob, the head " 3 in: you" is 10 cells. Adding ann needs 10+2+3+3
        // = 18, and adding bob then needs 15+2+3 = 20, so both fit exactly.
        if (names.size() + 2 + artist.handle.size() + tail > static_cast<std::size_t>(std::max(width, 0))) break;
        names += ", " + artist.handle;
        ++shown;
    }
    if (shown < others.size()) names += " +" + numberText(static_cast<int>(others.size() - shown));
    // The text is only padded to the width, never cut to it.
    if (names.size() < static_cast<std::size_t>(std::max(width, 0))) names.resize(static_cast<std::size_t>(width), ' ');
    return "|B1|15" + pipeLiteral(names);
}

std::string sessionTroubleField(int width, const std::string& text) {
    std::string shown = " " + text;
    // resize both cuts and pads, so the field is always exactly width cells; a negative width
    // gives none.
    shown.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return "|B4|15" + pipeLiteral(shown);
}

bool ownCursorDue(int column, int line, std::chrono::steady_clock::time_point now, bool force) {
    // An unchanged place is never sent again, even with force.
    if (column == sent.column && line == sent.line) return false;
    // The first send is never held back. A place held back here is not recorded, so calling again
    // with it after the interval sends it. For example, after a send at 0 ms, a move at 30 ms
    // waits, and the same place at 60 ms goes out.
    if (!force && sent.column >= 0 && now - sent.at < kCursorInterval) return false;
    sent = SentCursor{column, line, now};
    return true;
}

void resetSessionArtists() {
    others.clear();
    sent = SentCursor{};
}
