#pragma once
#include <cstdint>
#include <string>

// The one-line input field of every dialog that asks for text.
struct LineInputRequest {
    std::string allowed;            // characters that may be typed; empty: allChars
    std::uint8_t caseMode = 0;      // 1: a-z become A-Z; 2: A-Z become a-z
    std::uint8_t insertPolicy = 0;  // 0 overwrite, Ins toggles; 1 insert, Ins toggles; 2 overwrite only; 3 insert only
    std::uint8_t minLength = 0;     // deleting is refused while the text is not longer
    std::uint8_t maxLength = 0;     // field width and longest text accepted
    std::uint8_t attr = 7;          // attribute of the field
    std::uint8_t column = 0;        // screen column; 0: the cursor's column
    std::uint8_t row = 0;           // screen row; 0: the cursor's row
    std::string escapeText;         // the result when the user presses Esc
    std::string initialText;        // the text the field starts with
};

// Edits a text in the field until Enter (the text) or Esc (escapeText).
std::string lineInput(LineInputRequest request);
