/*
 * Turns what an artist asked for into a picture's index in the server's list. A one- or two-digit
 * number counts from 1; anything else is compared with the file names, letter case aside. When
 * nothing fits, the answer ends with the numbered list to choose from.
 */
#include "session/picture_choice.h"
#include <algorithm>
#include <cctype>
#include "platform/cp437.h"

namespace {

// Equal only when both names have the same length and each byte matches after std::tolower.
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The pictures to choose from, one a line. Names from the server, shown as
// text only (nothing in them acts on a terminal).
std::string listed(const session::PictureList& list) {
    // Starts with a colon so the list follows straight on from the sentence before it, as in "the
    // server holds 3 pictures:".
    std::string text = ":";
    for (std::size_t i = 0; i < list.pictures.size(); ++i) {
        const session::PictureEntry& entry = list.pictures[i];
        text += "\n  " + std::to_string(i + 1) + "  " + platform::cp437::visibleText(entry.name) + "  (" +
                std::to_string(entry.width) + " x " + std::to_string(entry.lines) + ")";
    }
    return text + "\nchoose one with /PICTURE:NUMBER or /PICTURE:NAME";
}

}  // namespace

std::string choosePicture(const session::PictureList& list, const std::string& asked, std::uint16_t& index) {
    const std::size_t count = list.pictures.size();
    if (count == 0) return "the server has no picture";
    if (asked.empty()) {
        if (count == 1) {
            index = 0;
            return {};
        }
        return "the server holds " + std::to_string(count) + " pictures" + listed(list);
    }
    // Two digits at most keep std::stoul in range. A number outside 1..count falls through to the
    // name search, so "7" among five pictures can still find a picture named 7.
    if (asked.size() <= 2 && std::all_of(asked.begin(), asked.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::size_t number = std::stoul(asked);
        if (number >= 1 && number <= count) {
            index = static_cast<std::uint16_t>(number - 1);
            return {};
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        if (sameName(list.pictures[i].name, asked)) {
            index = static_cast<std::uint16_t>(i);
            return {};
        }
    return "the server holds no picture " + platform::cp437::visibleText(asked) + listed(list);
}
