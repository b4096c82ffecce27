/*
 * Turns a character into its left-right or top-bottom mirror image through two 256-entry tables,
 * each built at compile time from a list of character pairs.
 */
#include "editing/character_mirror.h"
#include <array>
#include <utility>

namespace {

using MirrorPair = std::pair<std::uint8_t, std::uint8_t>;

constexpr MirrorPair kHorizontalPairs[] = {
    {40, 41},   {39, 96},   {47, 92},   {60, 62},   {91, 93},   {123, 125}, {130, 138},
    {161, 141}, {162, 149}, {163, 151}, {169, 170}, {174, 175}, {180, 195}, {181, 198},
    {182, 199}, {183, 214}, {184, 213}, {185, 204}, {187, 201}, {188, 200}, {189, 211},
    {190, 212}, {191, 218}, {192, 217}, {221, 222}, {242, 243},
};
constexpr MirrorPair kVerticalPairs[] = {
    {47, 92},   {63, 168},  {33, 173},  {183, 189}, {184, 190}, {187, 188}, {191, 217}, {192, 218},
    {193, 194}, {200, 201}, {202, 203}, {207, 209}, {208, 210}, {211, 214}, {212, 213}, {220, 223},
};
static_assert(std::size(kHorizontalPairs) == 26 && std::size(kVerticalPairs) == 16);

// Starts from the identity, so any character in no pair maps to itself, then writes each pair both
// ways; should a character sit in two pairs, the later pair's entries win.
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> mirrorTable(const MirrorPair (&pairs)[N]) {
    std::array<std::uint8_t, 256> table{};
    for (int ch = 0; ch < 256; ++ch) table[ch] = static_cast<std::uint8_t>(ch);
    for (const auto& [a, b] : pairs) {
        table[a] = b;
        table[b] = a;
    }
    return table;
}

constexpr auto kHorizontalMirror = mirrorTable(kHorizontalPairs);
constexpr auto kVerticalMirror = mirrorTable(kVerticalPairs);

}  // namespace

// Any byte value indexes inside the 256 entries, so no range check is needed.
std::uint8_t horizontalMirror(std::uint8_t ch) { return kHorizontalMirror[ch]; }
std::uint8_t verticalMirror(std::uint8_t ch) { return kVerticalMirror[ch]; }
