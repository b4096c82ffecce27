#include "console/notices.h"
#include <deque>
#include <utility>
#include "console/menu.h"
#include "console/pipe_text.h"

namespace {

std::deque<std::string> waiting;

}  // namespace

void noticeAfterRedraw(std::string text) {
    if (static_cast<int>(waiting.size()) < kMaxNotices) waiting.push_back(std::move(text));
}

bool showWaitingNotice() {
    if (waiting.empty()) return false;
    writePrompt(waiting.front(), 1, secondPromptRow(), false);
    waiting.pop_front();
    return true;
}

void resetNotices() { waiting.clear(); }
