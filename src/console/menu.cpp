#include "console/menu.h"
#include <string>
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"

std::string menuText(std::span<const MenuChoice> choices) {
    std::string text;
    for (const MenuChoice& choice : choices)
        text += std::string("|08[|15") + choice.key + "|08]|07" + std::string(choice.label) + " ";
    return text;
}

int runMenu(std::span<const MenuChoice> choices, int row, int enterChoice) {
    writePrompt(menuText(choices), 1, row, false);
    for (;;) {
        waitKey();
        const char key = upperChar(static_cast<char>(keyEvent.keyChar));
        if (key == keys::Escape) return -1;
        if (key == keys::Enter && enterChoice != kEnterIgnored) return enterChoice;
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (choices[i].key == key) return static_cast<int>(i);
    }
}

char menuKey(std::span<const MenuChoice> choices, int row, int enterChoice) {
    const int chosen = runMenu(choices, row, enterChoice);
    return chosen < 0 ? static_cast<char>(keys::Escape) : choices[static_cast<std::size_t>(chosen)].key;
}

int firstPromptRow() { return layout.bottomRow - 1; }
int secondPromptRow() { return layout.bottomRow; }

char askMenu(std::string_view question, std::span<const MenuChoice> choices, int enterChoice) {
    writePrompt(question, 1, firstPromptRow(), true);
    return menuKey(choices, secondPromptRow(), enterChoice);
}

std::uint8_t waitForAnswer(std::string_view answers) {
    for (;;) {
        waitKey();
        const char ch = upperChar(static_cast<char>(keyEvent.keyChar));
        if (ch != 0 && answers.find(ch) != std::string_view::npos) return static_cast<std::uint8_t>(ch);
    }
}
