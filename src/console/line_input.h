#pragma once
#include <cstdint>
#include <functional>
#include <string>

// What typing does to the case of a letter.
enum class CaseMode : std::uint8_t {
    AsTyped = 0,
    Upper = 1,   // a-z become A-Z
    Lower = 2,   // A-Z become a-z
};

// Whether typing starts out inserting or overwriting, and whether Ins switches.
enum class InsertPolicy : std::uint8_t {
    OverwriteToggles = 0,
    InsertToggles = 1,
    OverwriteOnly = 2,
    InsertOnly = 3,
};

// The one-line input field of every dialog that asks for text.
struct LineInputRequest {
    std::string allowed;            // characters that may be typed; empty: allChars
    CaseMode caseMode = CaseMode::AsTyped;
    InsertPolicy insertPolicy = InsertPolicy::OverwriteToggles;
    std::uint8_t minLength = 0;     // deleting is refused while the text is not longer
    std::uint8_t maxLength = 0;     // field width and longest text accepted
    std::uint8_t attr = 7;          // attribute of the field
    std::uint8_t column = 0;        // screen column; 0: the cursor's column
    std::uint8_t row = 0;           // screen row; 0: the cursor's row
    std::string escapeText;         // the result when the user presses Esc
    std::string initialText;        // the text the field starts with
    // Draws what stands behind the field (the canvas window, the rows of a
    // prompt) when the screen is drawn again from outside while the field is
    // open; the field is drawn over it. Empty: only the field is drawn.
    std::function<void()> drawBehind;
};

// Edits a text in the field until Enter (the text) or Esc (escapeText).
std::string lineInput(LineInputRequest request);
