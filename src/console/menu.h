#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "console/canvas_view.h"  // the prompt rows
#include "console/keyboard_input.h"

// A menu on one prompt row: every choice shown as "[K]Label" (the key in
// white between dark grey brackets), then one of the keys picks a choice.
// The save dialog's format and screen-preparation questions use it; so can
// any dialog that asks for one of a few lettered answers.

struct MenuChoice {
    char key;                 // upper-case letter or a sign; letters are typed in either case
    std::string_view label;
};

// The choices as the menu shows them: "|08[|15K|08]|07Label " each.
std::string menuText(std::span<const MenuChoice> choices);

// Enter as a menu's enterChoice: the key is ignored like any other.
inline constexpr int kEnterIgnored = -2;

// Shows the choices at column 1 of the prompt row and waits for one of their
// keys; Enter picks choice enterChoice. Answers the index of the choice, or
// -1 when the user pressed Esc.
int runMenu(std::span<const MenuChoice> choices, int row, int enterChoice = 0);

// As runMenu, answering the key of the choice picked, or Esc (27).
char menuKey(std::span<const MenuChoice> choices, int row, int enterChoice = kEnterIgnored);

// The question on the first prompt row with the cursor behind it, the choices
// on the second; answers the key of the choice picked, or Esc (27).
char askMenu(std::string_view question, std::span<const MenuChoice> choices, int enterChoice = kEnterIgnored);

// What stands behind a question on the prompt rows, kept as it is now: the
// answer draws the canvas window and the status bar again (the page as it is
// then), and over them the two prompt rows and the cursor as they were when
// it was kept. A line typed on the prompt rows takes it as its drawBehind, so
// a change to the page made elsewhere shows while the user types.
std::function<void()> promptRowsBehind();

// The one wait of every question on the prompt rows: draws them with
// drawRows (when given), then waits for a key that pick answers a value for
// (keyEvent holds it) and returns that value; after a key it answers nothing
// for, the rows are drawn again. Should the screen be drawn again from
// outside meanwhile, the canvas window is drawn again, the prompt rows as
// they stood when the question was asked, and drawRows over them.
using PromptPick = std::function<std::optional<int>(const KeyEvent&)>;
int askOnPromptRow(std::function<void()> drawRows, PromptPick pick);

// Waits for a key whose upper-cased character is one of answers, ignoring
// every other key, and returns that character (keyEvent holds the key). The
// yes/no questions on the prompt rows.
std::uint8_t waitForAnswer(std::string_view answers);

// A menu whose choices either answer a value or open a further menu on the
// same row (format -> "Source" -> "Pascal" -> "Image").
template <class Value>
struct MenuTree {
    MenuChoice choice;
    Value value;
    std::span<const MenuTree> subMenu = {};
};

// Runs the menu and the further menus the choices lead to; cancelled when the
// user pressed Esc in any of them. Enter picks the first choice.
template <class Value>
Value runMenuTree(std::span<const MenuTree<Value>> menu, int row, Value cancelled) {
    std::vector<MenuChoice> choices;
    for (const MenuTree<Value>& entry : menu) choices.push_back(entry.choice);
    const int chosen = runMenu(choices, row);
    if (chosen < 0) return cancelled;
    const MenuTree<Value>& entry = menu[static_cast<std::size_t>(chosen)];
    return entry.subMenu.empty() ? entry.value : runMenuTree(entry.subMenu, row, cancelled);
}
