#include "console/menu.h"
#include <string>
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"

int runMenu(std::span<const MenuChoice> choices, int row, int enterChoice) {
    std::string text;
    for (const MenuChoice& choice : choices)
        text += std::string("|08[|15") + choice.key + "|08]|07" + std::string(choice.label) + " ";
    writePrompt(text, 1, row, false);
    for (;;) {
        waitKey();
        const char key = upperChar(static_cast<char>(keyEvent.keyChar));
        if (key == keys::Escape) return -1;
        if (key == keys::Enter) return enterChoice;
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (choices[i].key == key) return static_cast<int>(i);
    }
}

std::uint8_t waitForAnswer(std::string_view answers) {
    for (;;) {
        waitKey();
        const char ch = upperChar(static_cast<char>(keyEvent.keyChar));
        if (ch != 0 && answers.find(ch) != std::string_view::npos) return static_cast<std::uint8_t>(ch);
    }
}
