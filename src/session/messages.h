#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>
#include "platform/cell.h"

// The messages of a drawing session between the session server and the
// artists' clients, and their binary form (doc/session-protocol.md). One
// WebSocket binary frame holds one or more messages back to back; numbers are
// little-endian; every length and count is checked against the limits below
// before anything is read or allocated.
namespace session {

// Version 2: a picture's identity and version (PictureStart's run and what
// it holds of older runs, Restored). Version 3: the picture's own size
// (Resize) and changes the server refuses (Refused). Version 4: the host's
// operator password in Hello, host commands on the chat line answered by the
// server's own Chat lines (author 0), Error 11 (put out by a host), the
// chat's last lines for an artist who joins (PastChat).
inline constexpr std::uint16_t kProtocolVersion = 4;

inline constexpr std::size_t kMaxFrameBytes = 1u << 20;      // one WebSocket frame
inline constexpr std::size_t kMaxMessagesPerFrame = 4096;
inline constexpr std::size_t kMaxRectangleCells = 1u << 16;  // cells of one Cells message
inline constexpr std::size_t kMaxHandleBytes = 24;
inline constexpr std::size_t kMaxPasswordBytes = 256;
inline constexpr std::size_t kMaxChatBytes = 400;
inline constexpr std::size_t kMaxErrorBytes = 200;
inline constexpr std::size_t kMaxPictureNameBytes = 255;
inline constexpr std::size_t kMaxPictures = 64;
inline constexpr std::size_t kGlyphBytes = 16;               // a glyph: 16 rows of 8 dots
inline constexpr std::size_t kPaletteColours = 64;           // 6-bit RGB triples
inline constexpr std::size_t kMaxHeldVersions = 4;           // of older runs, in PictureStart
// A Resize grows a picture to at most the widest and tallest canvas an editor
// draws on (a picture read larger keeps its size).
inline constexpr std::uint16_t kMaxGrownWidth = 160;
inline constexpr std::uint32_t kMaxGrownLines = 1500;
inline constexpr std::size_t kMaxRefusalBytes = 200;

enum class Type : std::uint8_t {
    Hello = 0x01,
    Welcome = 0x02,
    PictureList = 0x03,
    Open = 0x04,
    PictureStart = 0x05,
    Restored = 0x06,
    Cells = 0x10,
    Font = 0x11,
    Palette = 0x12,
    Sauce = 0x13,
    Cursor = 0x14,
    Chat = 0x15,
    Resize = 0x16,
    PastChat = 0x17,
    Join = 0x20,
    Leave = 0x21,
    Error = 0x30,
    Refused = 0x31,
};

// Client to server, first: the protocol version, the artist's handle
// (printable ASCII), the session password (empty without one) and the
// operator password of a host (empty for an artist who is none).
struct Hello {
    std::uint16_t version = kProtocolVersion;
    std::string handle;
    std::string password;
    std::string operatorPassword;
    bool operator==(const Hello&) const = default;
};
// Server to client, answering Hello: the version, the client's number in the
// session and its handle as the server took it.
struct Welcome {
    std::uint16_t version = kProtocolVersion;
    std::uint16_t client = 0;
    std::string handle;
    bool operator==(const Welcome&) const = default;
};
struct PictureEntry {
    std::string name;
    std::uint16_t width = 0;
    std::uint32_t lines = 0;
    bool operator==(const PictureEntry&) const = default;
};
// Server to client after Welcome: the session's pictures, numbered from 0.
struct PictureList {
    std::vector<PictureEntry> pictures;
    bool operator==(const PictureList&) const = default;
};
// Client to server: show me this picture (and send its changes from now on).
struct Open {
    std::uint16_t picture = 0;
    bool operator==(const Open&) const = default;
};
// A version of a picture: the server's run (a number chosen at each start,
// never 0) and the number of changes made in it.
struct Version {
    std::uint32_t run = 0;
    std::uint32_t sequence = 0;
    bool operator==(const Version&) const = default;
};
// Server to client, answering Open: the picture's size, the run of the
// server that holds it and the sequence number it stands at, and the
// versions of older runs it holds whole (its file was saved at that version,
// or an artist gave back what the file lacked; newest first, at most
// kMaxHeldVersions). Its whole contents follow (Cells, Palette, Font, Sauce
// with that sequence number), then every later change.
struct PictureStart {
    std::uint16_t picture = 0;
    std::uint16_t width = 0;
    std::uint32_t lines = 0;
    std::uint32_t sequence = 0;
    std::uint32_t run = 0;
    std::vector<Version> holds;
    bool operator==(const PictureStart&) const = default;
};
// Client to server, after the changes that gave a restarted server back
// what an older run of it had taken and its file lacked: the picture now
// holds that run's version.
struct Restored {
    std::uint16_t picture = 0;
    Version version;
    bool operator==(const Restored&) const = default;
};

// What every change to a picture (and cursor and chat) carries. A client
// sends author and sequence 0 and a tag of its choice; the server fills in
// the author and, for a change, the next sequence number of the picture, and
// sends it to every client of the picture, the sender included, tag kept.
struct Stamp {
    std::uint16_t picture = 0;
    std::uint16_t author = 0;
    std::uint32_t sequence = 0;
    std::uint32_t tag = 0;
    bool operator==(const Stamp&) const = default;
};
// A rectangle of cells, 0-based, row by row.
struct Cells {
    Stamp stamp;
    std::uint16_t left = 0;
    std::uint32_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<Cell> cells;  // width x height
    bool operator==(const Cells&) const = default;
};
// Glyphs first.. of the font, kGlyphBytes each.
struct Font {
    Stamp stamp;
    std::uint8_t first = 0;
    std::vector<std::uint8_t> glyphs;
    bool operator==(const Font&) const = default;
};
// Colours first.. of the palette, three 6-bit values each.
struct Palette {
    Stamp stamp;
    std::uint8_t first = 0;
    std::vector<std::uint8_t> rgb;
    bool operator==(const Palette&) const = default;
};
// The picture's SAUCE description (code page 437, padded with spaces or zeros).
struct Sauce {
    Stamp stamp;
    std::array<char, 35> title{};
    std::array<char, 20> author{};
    std::array<char, 20> group{};
    bool operator==(const Sauce&) const = default;
};
// The picture's size: width columns by lines lines. A client asks for a
// size (drawing past the picture's edge); the server grows the picture to
// take it in, as far as its limits allow, never shrinks it, and sends the
// size it then has.
struct Resize {
    Stamp stamp;
    std::uint16_t width = 0;
    std::uint32_t lines = 0;
    bool operator==(const Resize&) const = default;
};
// An artist's cursor, 0-based; not a change (its sequence is the picture's
// current one).
struct Cursor {
    Stamp stamp;
    std::uint16_t column = 0;
    std::uint32_t line = 0;
    bool operator==(const Cursor&) const = default;
};
// A chat line, UTF-8 without control characters; not a change. One that
// starts with '/' is a command to the server, never passed on; the server's
// own lines (answers, notices) come with author 0.
struct Chat {
    Stamp stamp;
    std::string text;
    bool operator==(const Chat&) const = default;
};
// Server to an artist who joins, after Welcome: a chat line said before,
// oldest first (at most kPastChatLines), with when (seconds since 1970,
// UTC) and who said it (the handle then).
inline constexpr std::size_t kPastChatLines = 50;
struct PastChat {
    std::uint32_t time = 0;
    std::string handle;
    std::string text;
    bool operator==(const PastChat&) const = default;
};
struct Join {
    std::uint16_t client = 0;
    std::string handle;
    bool operator==(const Join&) const = default;
};
struct Leave {
    std::uint16_t client = 0;
    bool operator==(const Leave&) const = default;
};
// Server to client before it closes the connection.
enum class ErrorCode : std::uint16_t {
    Malformed = 1,
    Version = 2,
    Password = 3,
    Handle = 4,
    NoPicture = 5,
    Order = 6,      // a message the session's state does not allow (a change before Open)
    Overloaded = 7, // the client did not read what the server sent
    Full = 8,       // every place of the session is taken
    Crowded = 9,    // too many connections from the client's address
    TooSlow = 10,   // no Hello within the time allowed
    PutOut = 11,    // kicked or banned by a host
};
struct Error {
    ErrorCode code = ErrorCode::Malformed;
    std::string text;
    bool operator==(const Error&) const = default;
};

// Server to the sender of a change it did not take (a palette or font the
// picture's file cannot hold): the change's stamp as sent (its tag), and why
// in printable ASCII. The connection stays.
struct Refused {
    Stamp stamp;
    std::string text;
    bool operator==(const Refused&) const = default;
};

using Message = std::variant<Hello, Welcome, PictureList, Open, PictureStart, Restored, Cells, Font, Palette, Sauce,
                             Resize, Cursor, Chat, PastChat, Join, Leave, Error, Refused>;

// Appends the message's binary form to out. A message outside the limits
// (a handle too long, cells not width x height, ...) throws
// std::invalid_argument and leaves out as it was.
void encode(const Message& message, std::string& out);
std::string encode(const Message& message);

// Decodes one message from bytes at offset and moves offset past it. On
// malformed bytes (an unknown type, a length past the end or the limits, a
// value out of range) it answers why in words and leaves message and offset
// unspecified; empty on success.
std::string decodeOne(std::span<const std::uint8_t> bytes, std::size_t& offset, Message& message);

// Decodes a whole frame: one or more messages, at most kMaxMessagesPerFrame,
// at most kMaxFrameBytes. Empty on success, else why.
std::string decodeFrame(std::span<const std::uint8_t> frame, std::vector<Message>& messages);

// True for the messages that change a picture (Cells, Font, Palette, Sauce,
// Resize).
bool isChange(const Message& message);

// The stamp of a message that carries one, nullptr for the others.
Stamp* stampOf(Message& message);

}  // namespace session
