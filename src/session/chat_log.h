#pragma once
#include <string>
#include "session/messages.h"

// The session's chat kept beside a picture: FILE.chat.log, one line per chat
// line said while on that picture, "YYYY-MM-DD HH:MM:SS handle: text" (UTC,
// the text as said, UTF-8). Rotated like the backups: the log goes to
// FILE.chat.log.1 (the older ones one number up), the last keep kept.
namespace session {

std::string chatLogPath(const std::string& picturePath);
// The log's line for a chat line, without its line end.
std::string chatLogLine(const PastChat& line);
// Appends the line; false when the log cannot be written.
bool appendChatLog(const std::string& picturePath, const PastChat& line);
// Starts a new log when the current one holds anything.
void rotateChatLog(const std::string& picturePath, int keep);

}  // namespace session
