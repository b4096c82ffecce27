/*
 * Queues notice lines for after the next redraw, dropping any beyond kMaxNotices, and hands them
 * out oldest first, one per showWaitingNotice call, each written across the bottom prompt row.
 */
#include "console/notices.h"
#include <deque>
#include <utility>
#include "console/menu.h"
#include "console/pipe_text.h"
#include "platform/video.h"

namespace {

std::deque<std::string> waiting;

}  // namespace

void noticeAfterRedraw(std::string text) {
    if (static_cast<int>(waiting.size()) < kMaxNotices) waiting.push_back(std::move(text));
}

bool showWaitingNotice() {
    if (waiting.empty()) return false;
    writeMessageLine(waiting.front());
    waiting.pop_front();
    return true;
}

void resetNotices() { waiting.clear(); }

void writeMessageLine(std::string_view text) {
    writePrompt(text, 1, secondPromptRow(), false);
    platform::video::setMessageRow(secondPromptRow() - 1);
}
