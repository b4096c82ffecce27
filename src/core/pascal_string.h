#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

// A length-prefixed string field of a fixed-size record: one length byte and
// room for N characters. Setting it cuts the text to N.
template <std::size_t N>
struct PascalString {
    std::uint8_t length = 0;
    char text[N] = {};

    std::string str() const { return std::string(text, std::min<std::size_t>(length, N)); }
    void set(std::string_view value) {
        length = static_cast<std::uint8_t>(std::min(value.size(), N));
        std::copy_n(value.data(), length, text);
    }
};
