#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The session's chat as this editor shows it: an arriving line stands on the
// canvas window's bottom row ("handle: text") for kChatShownFor, drawn over
// the canvas like the others' cursors; the last kChatKept lines are kept, and
// the chat key (Alt+`) shows them above the line where a new one is typed.

inline constexpr std::chrono::seconds kChatShownFor{10};
inline constexpr std::size_t kChatKept = 6;

// A line from handle (UTF-8, as the session carries it) arrived at now.
void chatArrived(const std::string& handle, const std::string& text, std::chrono::steady_clock::time_point now);
// A line said before this editor joined (when: seconds since 1970): kept
// with its time ("12:05 handle: text"), not shown on the canvas.
void chatRecalled(const std::string& handle, const std::string& text, std::uint32_t when);
// The kept lines, oldest first, as shown: "handle: text" in code page 437.
std::vector<std::string> chatLines();
// The latest line over the window's bottom row while it is shown.
void drawLatestChat();
// Takes the latest line off once it has been shown long enough.
void expireChat(std::chrono::steady_clock::time_point now);

// The chat key: the kept lines on the rows above the prompt row, "Say:" and a
// line input on it. The typed line in UTF-8; empty for Esc or nothing typed.
std::string askChatLine();

// No lines. Part of resetAll.
void resetChatLine();
