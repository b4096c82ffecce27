#include "session/picture_choice.h"
#include <algorithm>
#include <cctype>

namespace {

bool sameName(const std::string& a, const std::string& b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string listed(const session::PictureList& list) {
    std::string text;
    for (std::size_t i = 0; i < list.pictures.size(); ++i) {
        const session::PictureEntry& entry = list.pictures[i];
        text += "\n  " + std::to_string(i + 1) + "  " + entry.name + "  (" + std::to_string(entry.width) + " x " +
                std::to_string(entry.lines) + ")";
    }
    return text;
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
        return "the server holds " + std::to_string(count) + " pictures:" + listed(list) +
               "\nchoose one with /PICTURE:NUMBER or /PICTURE:NAME";
    }
    if (asked.size() <= 2 && std::ranges::all_of(asked, [](char c) { return c >= '0' && c <= '9'; })) {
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
    return "the server holds no picture " + asked + ":" + listed(list) + "\nchoose one with /PICTURE:NUMBER or /PICTURE:NAME";
}
