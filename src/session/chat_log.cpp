/*
 * Keeps a picture's chat log in a file beside it: chatLogLine formats a line with a UTC time
 * stamp, appendChatLog appends it, and rotateChatLog shifts the numbered logs up.
 */
#include "session/chat_log.h"
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace session {

std::string chatLogPath(const std::string& picturePath) { return picturePath + ".chat.log"; }

std::string chatLogLine(const PastChat& line) {
    const std::time_t when = line.time;
    std::tm utc{};
    gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    return std::string(stamp) + " " + line.handle + ": " + line.text;
}

bool appendChatLog(const std::string& picturePath, const PastChat& line) {
    std::ofstream out(chatLogPath(picturePath), std::ios::binary | std::ios::app);
    out << chatLogLine(line) << '\n';
    // The stream's state after the flush reports both an open failure and a write failure.
    return static_cast<bool>(out.flush());
}

void rotateChatLog(const std::string& picturePath, int keep) {
    namespace fs = std::filesystem;
    const std::string log = chatLogPath(picturePath);
    std::error_code error;
    // A missing log sets error, and an empty one returns 0; neither is rotated.
    if (fs::file_size(log, error) == 0 || error) return;
    keep = std::max(keep, 1);
    // Example: with keep 3, .3 is removed, .2 becomes .3, .1 becomes .2, and the log becomes .1;
    // errors from each step are ignored.
    fs::remove(log + "." + std::to_string(keep), error);
    for (int n = keep - 1; n >= 1; --n)
        fs::rename(log + "." + std::to_string(n), log + "." + std::to_string(n + 1), error);
    fs::rename(log, log + ".1", error);
}

}  // namespace session
