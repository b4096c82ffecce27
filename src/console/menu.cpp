#include "console/menu.h"
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "platform/video.h"

std::string menuText(std::span<const MenuChoice> choices) {
    std::string text;
    for (const MenuChoice& choice : choices)
        text += std::string("|08[|15") + choice.key + "|08]|07" + std::string(choice.label) + " ";
    return text;
}

namespace {

// A question on the prompt rows, whose cursor may stand in the picture
// above: a display one row short of the screen leaves out the canvas
// window's first row while it is asked (unless the screen has a spare row
// already, as while a block is marked), so that the question, its choices
// and the status bar all show.
class PromptRowQuestion : public Dialog {
public:
    PromptRowQuestion(std::function<void()> drawRow, PromptPick pick)
        : drawRow_(std::move(drawRow)), pick_(std::move(pick)), behind_(promptRowsBehind()),
          spareBefore_(platform::video::spareRow()) {
        leaveOutFirstCanvasRow();
    }
    ~PromptRowQuestion() override { platform::video::setSpareRow(spareBefore_); }
    PromptRowQuestion(const PromptRowQuestion&) = delete;
    PromptRowQuestion& operator=(const PromptRowQuestion&) = delete;
    std::optional<int> answer;

    void draw() override {
        if (drawRow_) drawRow_();
    }
    void redraw() override {
        behind_();  // the canvas window drawn again sets its own spare row
        leaveOutFirstCanvasRow();
        draw();
    }
    Turn handleKey(KeyEvent key) override {
        answer = pick_(key);
        return answer ? Turn::Close : Turn::Redraw;
    }

private:
    void leaveOutFirstCanvasRow() const {
        if (spareBefore_ < 0) platform::video::setSpareRow(layout.canvasTop - 1);
    }

    std::function<void()> drawRow_;
    PromptPick pick_;
    std::function<void()> behind_;
    int spareBefore_;
};

}  // namespace

std::function<void()> promptRowsBehind() {
    const auto rowsStart = [] {
        return platform::video::textMemory() + (firstPromptRow() - 1) * platform::video::kColumns;
    };
    std::vector<Cell> rows(rowsStart(), rowsStart() + 2 * platform::video::kColumns);
    const int column = platform::video::cursorColumn() + 1, row = platform::video::cursorRow() + 1;
    return [rows = std::move(rows), column, row, rowsStart] {
        redrawCanvas();
        drawStatusBar();
        std::copy(rows.begin(), rows.end(), rowsStart());
        placeCursor(column, row);
    };
}

int askOnPromptRow(std::function<void()> drawRows, PromptPick pick) {
    PromptRowQuestion question(std::move(drawRows), std::move(pick));
    runModal(question);
    return *question.answer;
}

int runMenu(std::span<const MenuChoice> choices, int row, int enterChoice) {
    const std::string text = menuText(choices);
    return askOnPromptRow([&] { writePrompt(text, 1, row, false); },
                          [&](const KeyEvent& event) -> std::optional<int> {
                              const char key = upperChar(static_cast<char>(event.keyChar));
                              if (key == keys::Escape) return -1;
                              if (key == keys::Enter && enterChoice != kEnterIgnored) return enterChoice;
                              for (std::size_t i = 0; i < choices.size(); ++i)
                                  if (choices[i].key == key) return static_cast<int>(i);
                              return std::nullopt;
                          });
}

char menuKey(std::span<const MenuChoice> choices, int row, int enterChoice) {
    const int chosen = runMenu(choices, row, enterChoice);
    return chosen < 0 ? static_cast<char>(keys::Escape) : choices[static_cast<std::size_t>(chosen)].key;
}

char askMenu(std::string_view question, std::span<const MenuChoice> choices, int enterChoice) {
    writePrompt(question, 1, firstPromptRow(), true);
    return menuKey(choices, secondPromptRow(), enterChoice);
}

std::uint8_t waitForAnswer(std::string_view answers) {
    // The question stands on the prompt rows already: kept by the wait.
    return static_cast<std::uint8_t>(askOnPromptRow({}, [&](const KeyEvent& event) -> std::optional<int> {
        const char ch = upperChar(static_cast<char>(event.keyChar));
        if (ch != 0 && answers.find(ch) != std::string_view::npos) return static_cast<unsigned char>(ch);
        return std::nullopt;
    }));
}
