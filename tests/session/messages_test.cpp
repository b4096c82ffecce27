/*
 * Tests the session message codec, where encode turns any Message into bytes that begin with a
 * type byte and decodeFrame parses a run of such encodings into a vector, returning an empty
 * string on success or a reason otherwise. The tests check that each kind round-trips both alone
 * and inside one shared frame. They also pin the exact little-endian layout of one Cursor, show
 * that encode throws and leaves its output untouched for values past the limits, and show that
 * decodeFrame refuses every malformed frame listed.
 */
#include "session/messages.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace session {
namespace {

// Views the string's own bytes without copying them, so the span is valid only while that string
// lives; every caller passes a named string.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Character bytes count up from 0 and wrap at 256 through the uint8_t cast, with attribute 0x1F;
// top is set past 65535, so a field that dropped its high bytes would fail the round trip.
Cells rectangle(std::uint16_t width, std::uint16_t height) {
    Cells m;
    m.stamp = {3, 4, 5, 0xA1B2C3D4};
    m.left = 7;
    m.top = 70000;
    m.width = width;
    m.height = height;
    for (int i = 0; i < width * height; ++i) m.cells.push_back(Cell{static_cast<std::uint8_t>(i), 0x1F});
    return m;
}

// Built twice by the round-trip test, once to encode and once as the expected decode. The font
// holds 6 glyphs and the palette 4 colours of 3 components each, all at most 63. The chat texts
// carry multi-byte UTF-8, so valid non-ASCII text must survive the round trip.
std::vector<Message> everyKind() {
    Font font{{1, 2, 3, 4}, 250, std::vector<std::uint8_t>(6 * kGlyphBytes, 0xAA)};
    Palette palette{{1, 0, 0, 9}, 60, {0, 63, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    Sauce sauce;
    sauce.title[0] = 'T';
    sauce.group[19] = 'G';
    return {Hello{kProtocolVersion, "zeta", "secret", "host secret"},
            Welcome{kProtocolVersion, 17, "zeta"},
            PastChat{1765700000, "ann", "hello, caf\xc3\xa9"},
            PictureList{{{"a.ans", 80, 25}, {"b.xb", 160, 1500}}},
            Open{1},
            PictureStart{1, 80, 1500, 42, 0xCAFE0001, {{0xBEEF0002, 7}, {3, 0}}},
            Restored{1, {0xBEEF0002, 99}},
            rectangle(3, 2),
            font,
            palette,
            sauce,
            Resize{{1, 9, 43, 5}, 160, 1200},
            Cursor{{0, 9, 0, 0}, 79, 24},
            Chat{{0, 9, 0, 0}, "h\xC3\xA9llo \xE2\x96\x88"},
            Join{9, "artist one"},
            Leave{9},
            Error{ErrorCode::Password, "wrong password"},
            Refused{{1, 0, 0, 6}, "this picture's format holds no palette"}};
}

// Each message must decode alone to exactly itself; then all of the encodings, joined into one
// frame, must decode to the whole list in the same order.
TEST(SessionMessages, EveryKindRoundTripsAloneAndInOneFrame) {
    std::string frame;
    for (const Message& message : everyKind()) {
        const std::string bytes = encode(message);
        std::vector<Message> decoded;
        ASSERT_EQ(decodeFrame(bytesOf(bytes), decoded), "") << "type " << int(bytes[0]);
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(decoded[0], message) << "type " << int(bytes[0]);
        frame += bytes;
    }
    std::vector<Message> decoded;
    ASSERT_EQ(decodeFrame(bytesOf(frame), decoded), "");
    EXPECT_EQ(decoded, everyKind());
}

// Cursor is type 0x14, followed by a 12-byte stamp (2, 2, 4 and 4 bytes), a 2-byte x and a 4-byte
// y, each with its low byte first: 0x0102 is written as 02 01, for 1 + 12 + 6 = 19 bytes.
TEST(SessionMessages, LayoutIsLittleEndianWithExplicitFields) {
    const std::string bytes = encode(Cursor{{0x0102, 0x0304, 0x05060708, 0x090A0B0C}, 0x0D0E, 0x0F101112});
    const std::string expected("\x14\x02\x01\x04\x03\x08\x07\x06\x05\x0C\x0B\x0A\x09\x0E\x0D\x12\x11\x10\x0F", 19);
    EXPECT_EQ(bytes, expected);
}

// Each value breaks a single limit, for example 257 × 256 = 65792 cells, 3 cells for a 2 × 2
// rectangle, or a palette that starts at 63 with 2 colours and so reaches entry 64.
TEST(SessionMessages, EncoderRefusesMessagesPastTheLimits) {
    Cells tooMany = rectangle(1, 1);
    tooMany.width = 257;
    tooMany.height = 256;
    tooMany.cells.resize(257 * 256);
    const std::vector<Message> refused = {
        Hello{kProtocolVersion, "", "", ""},
        Hello{kProtocolVersion, std::string(kMaxHandleBytes + 1, 'a'), "", ""},
        Hello{kProtocolVersion, "tab\there", "", ""},
        Hello{kProtocolVersion, "ok", std::string(kMaxPasswordBytes + 1, 'p'), ""},
        Hello{kProtocolVersion, "ok", "", std::string(kMaxPasswordBytes + 1, 'p')},
        rectangle(0, 5),
        tooMany,
        Cells{{}, 0, 0, 2, 2, std::vector<Cell>(3)},
        Font{{}, 255, std::vector<std::uint8_t>(2 * kGlyphBytes)},
        Font{{}, 0, std::vector<std::uint8_t>(kGlyphBytes + 1)},
        Palette{{}, 63, {1, 2, 3, 4, 5, 6}},
        Palette{{}, 0, {64, 0, 0}},
        Chat{{}, std::string(kMaxChatBytes + 1, 'c')},
        Chat{{}, "bell\a"},
        Chat{{}, "\xC0\xAF"},  // overlong '/'
        PastChat{0, "", "hi"},
        PastChat{0, "ann", "bell\a"},
        PictureStart{0, 80, 25, 0, 1, std::vector<Version>(kMaxHeldVersions + 1)},
        Resize{{}, 0, 25},
        Resize{{}, 80, 0},
        Refused{{}, std::string(kMaxRefusalBytes + 1, 'r')},
    };
    for (const Message& message : refused) {
        std::string out = "kept";
        EXPECT_THROW(encode(message, out), std::invalid_argument) << message.index();
        // The throw must come before anything is appended, so a refused message never leaves part
        // of itself in the output.
        EXPECT_EQ(out, "kept");
    }
}

// Each row: bytes a hostile client might send, all of which must be refused.
TEST(SessionMessages, DecoderRefusesMalformedFrames) {
    // The first 19 bytes of a valid 2 × 2 Cells are the type byte, the stamp and the 6 bytes
    // before width and height, so the rectangle cases only replace those sizes.
    const std::string cells = encode(rectangle(2, 2));
    std::string bigRectangle = cells.substr(0, 1 + 12 + 6);
    // No cell bytes follow, so the promised size must be checked against the bytes present before
    // anything is allocated.
    bigRectangle += std::string("\xFF\xFF\xFF\xFF", 4);  // 65535 x 65535 cells promised
    std::string wideRectangle = cells.substr(0, 1 + 12 + 6);
    // All 257 × 257 × 2 = 132098 cell bytes are present, so only the cell limit can refuse this
    // one.
    wideRectangle += std::string("\x01\x01\x01\x01", 4);  // 257 x 257: over the cell limit
    wideRectangle += std::string(257 * 257 * 2, 'x');
    std::string manyPictures = "\x03";
    manyPictures += std::string("\xFF\xFF", 2);
    std::string manyGlyphs = encode(Font{{}, 0, std::vector<std::uint8_t>(kGlyphBytes)});
    // Byte 13 holds the first glyph and bytes 14 and 15 hold the glyph count, here 0x0101 = 257.
    manyGlyphs[1 + 12 + 1] = 0x01, manyGlyphs[1 + 12 + 2] = 0x01;  // 257 glyphs
    std::string paletteTooFar = encode(Palette{{}, 0, {1, 2, 3}});
    paletteTooFar[1 + 12] = 64;
    std::string badHandle = encode(Join{1, "ok"});
    badHandle[4] = '\n';
    std::string manyVersions = encode(PictureStart{0, 80, 25, 0, 1, {}});
    // The last byte is the version count; it is raised to one past the limit and given 8 bytes per
    // version, so only the count limit refuses it.
    manyVersions.back() = static_cast<char>(kMaxHeldVersions + 1);
    manyVersions += std::string(8 * (kMaxHeldVersions + 1), '\x01');
    std::string tooManyMessages;
    // Each Leave is valid on its own; only the count, one past kMaxMessagesPerFrame, is wrong.
    for (std::size_t i = 0; i <= kMaxMessagesPerFrame; ++i) tooManyMessages += encode(Leave{1});

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty frame", ""},
        {"unknown type", std::string("\x7F\x00\x00", 3)},
        {"type zero", std::string(1, '\0')},
        {"cut inside the stamp", cells.substr(0, 6)},
        {"cut inside the cells", cells.substr(0, cells.size() - 1)},
        {"a second message cut short", encode(Leave{1}) + std::string("\x21\x01", 2)},
        {"rectangle larger than the frame", bigRectangle},
        {"rectangle over the cell limit", wideRectangle},
        {"more pictures than allowed", manyPictures},
        {"more glyphs than a font", manyGlyphs},
        {"more older versions than a picture holds", manyVersions},
        {"colours past the palette", paletteTooFar},
        {"control character in a handle", badHandle},
        {"handle length past the end", std::string("\x20\x01\x00\xFF", 4)},
        {"chat longer than allowed", std::string("\x15", 1) + std::string(12, '\0') + "\xFF\xFF"},
        {"frame over the size limit", std::string(kMaxFrameBytes + 1, '\x21')},
        {"too many messages", tooManyMessages},
    };
    for (const auto& c : cases) {
        std::vector<Message> messages;
        // Only a non-empty reason is required; whatever was decoded into messages before the
        // refusal is not checked.
        EXPECT_NE(decodeFrame(bytesOf(c.bytes), messages), "") << c.what;
    }
}

}  // namespace
}  // namespace session
