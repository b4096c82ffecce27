// The Sixel and kitty encoders, decoded again (Sixel by libsixel and by the
// tests' own terminal picture, kitty by the latter), and the graphics probe.
#include <gtest/gtest.h>
#include <sixel.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pixels/graphics_probe.h"
#include "pixels/kitty_encoder.h"
#include "pixels/sixel_encoder.h"
#include "terminal_picture.h"

namespace {

using pixels::GraphicsProtocol;

// A picture of `colours` colours in runs, stripes and single dots.
std::vector<std::uint32_t> pattern(int width, int height, int colours) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int c = ((x / 5) * 7 + y * 3 + (x == y ? 1 : 0)) % colours;
            p[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint32_t>(c * 0x2F1B07 + 0x030201) & 0xFFFFFF;
        }
    return p;
}

bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 2) return false;
    return true;
}

// Percentages give 101 levels of 256: a colour comes back within 2 levels.
TEST(SixelEncoder, LibsixelDecodesThePicture) {
    struct Case { int width, height, colours; };
    for (const Case c : {Case{1, 1, 1}, Case{13, 7, 5}, Case{72, 16, 16}, Case{40, 13, 200}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<std::uint32_t> picture = pattern(c.width, c.height, c.colours);
        std::string out;
        pixels::encodeSixel({picture.data(), c.width, c.height, static_cast<std::size_t>(c.width)}, 256, "", out);
        unsigned char* indices = nullptr;
        unsigned char* palette = nullptr;
        int width = 0, height = 0, colours = 0;
        ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out.size()), &indices,
                                   &width, &height, &palette, &colours, nullptr),
                  SIXEL_OK);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        for (int i = 0; i < c.width * c.height && width == c.width && height == c.height; ++i) {
            const unsigned char* rgb = palette + 3 * indices[i];
            const std::uint32_t shown = std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
            ASSERT_TRUE(near(shown, picture[static_cast<std::size_t>(i)])) << "pixel " << i;
        }
        std::free(indices);
        std::free(palette);
    }
}

// More colours than the terminal has registers: several pictures over one
// place, each with no more registers and each painting only its own pixels.
TEST(SixelEncoder, ColoursBeyondTheRegistersGoInFurtherPictures) {
    const int width = 50, height = 20;
    const std::vector<std::uint32_t> picture = pattern(width, height, 40);
    std::string out;
    pixels::encodeSixel({picture.data(), width, height, static_cast<std::size_t>(width)}, 16, "\x1b[H", out);
    test_pixels::TerminalPicture terminal(10, 2, 5, 10);
    terminal.feed(out);
    EXPECT_EQ(terminal.pictures, 3);
    EXPECT_EQ(out.find("#16;"), std::string::npos) << "registers 0 to 15 only";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_TRUE(near(terminal.at(x, y), picture[static_cast<std::size_t>(y * width + x)])) << x << "," << y;
}

// Exact 24-bit pixels, in chunks of at most 4096 bytes for a large picture.
TEST(KittyEncoder, PixelsComeBackExactly) {
    struct Case { int width, height, colours; };
    for (const Case c : {Case{1, 1, 1}, Case{9, 16, 3}, Case{300, 200, 251}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<std::uint32_t> picture = pattern(c.width, c.height, c.colours);
        for (std::size_t i = 0; i < picture.size(); i += 7) picture[i] ^= static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
        std::string out = "\x1b[2;3H";
        pixels::encodeKitty({picture.data(), c.width, c.height, static_cast<std::size_t>(c.width)}, 7, out);
        test_pixels::TerminalPicture terminal(40, 20, 10, 20);
        terminal.feed(out);
        EXPECT_EQ(terminal.kittyChunkErrors, 0);
        EXPECT_EQ(terminal.kittyImages, std::set<long>{7});
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(terminal.at(20 + x, 20 + y), picture[static_cast<std::size_t>(y * c.width + x)]) << x << "," << y;
        pixels::deleteKittyImage(7, out);
        terminal.feed(out.substr(out.rfind("\x1b_G")));
        EXPECT_TRUE(terminal.kittyImages.empty());
    }
}

TEST(GraphicsProbe, AnswersTellTheProtocol) {
    struct Case {
        const char* answers;
        GraphicsProtocol protocol;
        int registers;
        bool answered;
    };
    const Case cases[] = {
        {"\x1b[?63;1;2;4;6;9;15;22c", GraphicsProtocol::Sixel, 16, true},                // xterm -ti vt340
        {"\x1b[?1;0;1024S\x1b[?62;4;22c", GraphicsProtocol::Sixel, 1024, true},          // foot
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", GraphicsProtocol::Kitty, 16, true},          // kitty
        {"\x1b_Gi=31;OK\x1b\\\x1b[?1;0;256S\x1b[?65;4;1c", GraphicsProtocol::Kitty, 256, true},  // both
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;22c", GraphicsProtocol::None, 16, true},
        {"\x1b[?1;3;0S\x1b[?1;2c", GraphicsProtocol::None, 16, true},                      // a VT100
        {"\x1b[?62;14;4", GraphicsProtocol::None, 16, false},                            // cut off
        {"x\x1b[A\x1b[?6;44c\x1b[?64;4c", GraphicsProtocol::Sixel, 16, true},            // keys typed first
        {"", GraphicsProtocol::None, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.answers)));
        const pixels::GraphicsSupport s = pixels::parseGraphicsAnswers(c.answers);
        EXPECT_EQ(s.protocol, c.protocol);
        EXPECT_EQ(s.colourRegisters, c.registers);
        EXPECT_EQ(s.answered, c.answered);
    }
}

// The questions go out; the answers already waiting are read up to the device
// attributes, which end the wait at once.
TEST(GraphicsProbe, AsksAndReadsTheAnswers) {
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const std::string answers = "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c";
    ASSERT_EQ(write(in[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    const pixels::GraphicsSupport s = pixels::probeGraphics(in[0], out[1], 60000);
    EXPECT_EQ(s.protocol, GraphicsProtocol::Kitty);
    char asked[256];
    const ssize_t n = read(out[0], asked, sizeof asked);
    EXPECT_EQ(std::string(asked, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), pixels::kGraphicsQuestions);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

}  // namespace
