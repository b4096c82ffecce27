/*
 * Keeps the last kChatKept chat lines and shows them. chatArrived and chatRecalled convert handle
 * and text from UTF-8 to code page 437, append them and drop the oldest. Only an arriving line
 * sets latestShown and a deadline: drawLatestChat paints that line over the bottom visible screen
 * row, and expireChat clears it. askChatLine hides that line, draws the kept lines above a "Say:"
 * prompt and returns the typed line converted back to UTF-8.
 */
#include "session/chat_line.h"
#include <algorithm>
#include <ctime>
#include <deque>
#include "console/canvas_view.h"
#include "console/line_input.h"
#include "console/pipe_text.h"
#include "console/screen_overlay.h"
#include "core/canvas.h"
#include "platform/cp437.h"

namespace {

struct ChatEntry {
    std::string handle;  // as shown: code page 437
    std::string text;
};
// State shared by all functions in this file; the oldest line is at the front.
std::deque<ChatEntry> kept;
bool latestShown = false;
std::chrono::steady_clock::time_point latestUntil{};

constexpr char kSayPrompt[] = "|15Say|08: ";
constexpr int kSayColumn = 6;  // after "Say: "
constexpr std::uint8_t kStandIn = '?';

// Handle in colour 14, ": " in 8 and text in 7; handle and text go through pipeLiteral before the
// codes are added around them.
std::string pipeLine(const ChatEntry& entry) {
    return "|14" + pipeLiteral(entry.handle) + "|08: |07" + pipeLiteral(entry.text);
}

}  // namespace

void chatArrived(const std::string& handle, const std::string& text, std::chrono::steady_clock::time_point now) {
    kept.push_back(ChatEntry{platform::cp437::fromUtf8(handle, kStandIn), platform::cp437::fromUtf8(text, kStandIn)});
    while (kept.size() > kChatKept) kept.pop_front();
    latestShown = true;
    latestUntil = now + kChatShownFor;
    requestOverlayRedraw();
}

void chatRecalled(const std::string& handle, const std::string& text, std::uint32_t when) {
    const std::time_t time = when;
    std::tm local{};
    localtime_r(&time, &local);
    char clock[8];
    // "HH:MM " is 6 characters plus the terminator, within clock's 8; it is put in front of the
    // handle, so chatLines shows "12:05 handle: text".
    std::strftime(clock, sizeof clock, "%H:%M ", &local);
    kept.push_back(
        ChatEntry{clock + platform::cp437::fromUtf8(handle, kStandIn), platform::cp437::fromUtf8(text, kStandIn)});
    while (kept.size() > kChatKept) kept.pop_front();
    requestOverlayRedraw();
}

std::vector<std::string> chatLines() {
    std::vector<std::string> lines;
    for (const ChatEntry& entry : kept) lines.push_back(entry.handle + ": " + entry.text);
    return lines;
}

void drawLatestChat() {
    // Clamping keeps the screenBuffer index in range; the line goes on the last visible row.
    const int rows = std::clamp(layout.visibleRows, 0, platform::video::kMaxRows);
    if (!latestShown || kept.empty() || rows == 0) return;
    Cell* row = screenBuffer[rows - 1];
    // The whole row is blanked first, so a line shorter than the previous one leaves none of it
    // behind.
    std::fill_n(row, platform::video::kColumns, Cell{' ', 7});
    const std::vector<Cell> cells = pipeToCells(pipeLine(kept.back()));
    std::copy_n(cells.begin(), std::min<std::size_t>(cells.size(), platform::video::kColumns), row);
}

void expireChat(std::chrono::steady_clock::time_point now) {
    if (!latestShown || now < latestUntil) return;
    latestShown = false;
    requestOverlayRedraw();
}

std::string askChatLine() {
    latestShown = false;
    const int promptRow = layout.bottomRow;
    // The kept lines above the prompt row, "Say:" on it: again over the
    // canvas window whenever it is drawn again (a line arriving meanwhile
    // among them).
    const auto drawRows = [promptRow] {
        // At most as many lines as there are rows between the canvas top and the prompt. Example:
        // with 6 kept and room for 4, kept[2]..kept[5] go on rows promptRow-4..promptRow-1.
        const int shown = std::min<int>(static_cast<int>(kept.size()), promptRow - layout.canvasTop);
        for (int i = 0; i < shown; ++i)
            writePrompt(pipeLine(kept[kept.size() - static_cast<std::size_t>(shown - i)]), 1, promptRow - shown + i,
                        false);
        writePrompt(kSayPrompt, 1, promptRow, false);
    };
    drawRows();

    LineInputRequest request;
    request.allowed = allChars;
    request.maxLength = platform::video::kColumns - kSayColumn;
    request.attr = 15;
    request.column = kSayColumn;
    request.row = static_cast<std::uint8_t>(promptRow);
    request.drawBehind = [&drawRows] {
        // Each redraw during input clears the shown line again, since a line arriving meanwhile is
        // already among the kept rows.
        latestShown = false;  // among the kept lines already
        redrawCanvas();
        drawStatusBar();
        drawRows();
    };
    const std::string typed = lineInput(request);
    redrawRequest = CanvasRedraw;
    showPosition();
    showInsertMode();
    std::string text;
    for (const char c : typed) platform::cp437::appendUtf8(text, static_cast<std::uint8_t>(c));
    // Empty input, or input of spaces only, returns an empty string.
    return text.find_first_not_of(' ') == std::string::npos ? std::string() : text;
}

void resetChatLine() {
    kept.clear();
    latestShown = false;
}
