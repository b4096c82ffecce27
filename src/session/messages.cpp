/*
 * Turns the session's messages into bytes and back: each alternative of Message goes out as a
 * one-byte type followed by its fields, little-endian, and is read back in the same order. Check
 * holds the limits both directions share. encode throws before writing anything that breaks them,
 * and decodeOne refuses to take such a message. Reader never throws: a read past the end sets a
 * sticky flag and yields zeros, so decodeBody reads a whole body and decodeOne judges it once
 * afterwards. decodeFrame reads messages back to back until the frame ends or the first fault, and
 * isChange and stampOf sort messages by alternative.
 */
#include "session/messages.h"
#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace session {
namespace {

// Little-endian writing into a string.
class Writer {
public:
    // Holds a reference and only appends, never clears, so whatever the string held before stays
    // in front of the new bytes.
    explicit Writer(std::string& out) : out_(out) {}
    void u8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    // Low byte first: 0x1234 goes out as 0x34 then 0x12.
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    // Two halves, low first, so 0x11223344 goes out as 44 33 22 11.
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void bytes(const void* data, std::size_t size) { out_.append(static_cast<const char*>(data), size); }
    // A text with its length in a u8 or u16 before it.
    void text8(const std::string& text) {
        // The length is cast to one byte, so only a text under 256 bytes reads back as written;
        // encode runs Check before any of this.
        u8(static_cast<std::uint8_t>(text.size()));
        bytes(text.data(), text.size());
    }
    void text16(const std::string& text) {
        u16(static_cast<std::uint16_t>(text.size()));
        bytes(text.data(), text.size());
    }
    // Twelve bytes in the order picture, author, sequence, tag; Reader::stamp reads them in the
    // same order.
    void stamp(const Stamp& stamp) {
        u16(stamp.picture);
        u16(stamp.author);
        u32(stamp.sequence);
        u32(stamp.tag);
    }
    void version(const Version& version) {
        u32(version.run);
        u32(version.sequence);
    }

private:
    std::string& out_;
};

// Little-endian reading with bounds: any read past the end sets failed and
// reads zeros, so a decoder checks once at the end of each step that matters.
class Reader {
public:
    // Works on its own copy of the offset; decodeOne writes it back to the caller only when the
    // whole message was good.
    Reader(std::span<const std::uint8_t> bytes, std::size_t offset) : bytes_(bytes), offset_(offset) {}
    bool failed() const { return failed_; }
    std::size_t offset() const { return offset_; }
    // Zero once failed, so left() + 1 is always more than can be taken.
    std::size_t left() const { return failed_ ? 0 : bytes_.size() - offset_; }
    bool take(std::size_t count) {
        // Comparing what remains with count, instead of adding count to offset_, cannot overflow.
        // Once failed, every later take fails too.
        if (failed_ || bytes_.size() - offset_ < count) {
            failed_ = true;
            return false;
        }
        offset_ += count;
        return true;
    }
    // After take has moved past it, the byte just taken sits at offset_ - 1.
    std::uint8_t u8() { return take(1) ? bytes_[offset_ - 1] : 0; }
    std::uint16_t u16() {
        // Read into its own statement so the low byte is surely taken before the high one; inside
        // one expression the two u8 calls would have no fixed order.
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | u8() << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | static_cast<std::uint32_t>(u16()) << 16;
    }
    // count bytes, or nothing when fewer are left.
    std::span<const std::uint8_t> span(std::size_t count) {
        if (!take(count)) return {};
        // A view into the caller's bytes, not a copy; it stays valid only while that buffer lives.
        return bytes_.subspan(offset_ - count, count);
    }
    std::string text(std::size_t count) {
        const auto part = span(count);
        return std::string(part.begin(), part.end());
    }
    // A text with its length in a u16 before it, at most limit bytes: a
    // longer one fails the read before anything is taken.
    std::string text16(std::size_t limit) {
        const std::uint16_t size = u16();
        if (size > limit) {
            // Asking for one byte more than remains can never succeed, so this sets the failure
            // flag; the same idiom recurs in decodeBody.
            take(left() + 1);
            return {};
        }
        return text(size);
    }
    Stamp stamp() {
        Stamp stamp;
        stamp.picture = u16();
        stamp.author = u16();
        stamp.sequence = u32();
        stamp.tag = u32();
        return stamp;
    }
    Version version() {
        Version version;
        version.run = u32();
        version.sequence = u32();
        return version;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_;
    bool failed_ = false;
};

bool printableAscii(const std::string& text) {
    // Bytes of 0x80 and up fail either way: below 0x20 where char is signed, above 0x7E where it
    // is unsigned.
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

bool validHandle(const std::string& handle) {
    return !handle.empty() && handle.size() <= kMaxHandleBytes && printableAscii(handle);
}

// Well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF)
// without control characters.
bool validChatText(const std::string& text) {
    // The byte limit is checked before any decoding.
    if (text.size() > kMaxChatBytes) return false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (lead < 0x80) {
            // C0 controls and DEL are refused even though they are valid UTF-8.
            if (lead < 0x20 || lead == 0x7F) return false;
            ++i;
            continue;
        }
        int extra;
        std::uint32_t point;
        // Leads C0 and C1 (overlong two-byte forms), F5 and up, and stray continuation bytes 80 to
        // BF all fall to the final else.
        if (lead >= 0xC2 && lead <= 0xDF) extra = 1, point = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, point = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, point = lead & 0x07;
        else return false;
        // Needs more than extra bytes from i onward. With size 7, i 5 and extra 2 only one
        // continuation byte exists, so 2 <= 2 refuses it.
        if (text.size() - i <= static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3F);
        }
        // Refuses overlong three- and four-byte forms (E0 80 80 decodes to 0, under 0x800), points
        // past U+10FFFF (F4 90 and up), surrogates, and the C1 controls U+0080 to U+009F.
        if ((extra == 2 && point < 0x800) || (extra == 3 && point < 0x10000) || point > 0x10FFFF ||
            (point >= 0xD800 && point <= 0xDFFF) || (point >= 0x80 && point < 0xA0))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Why a message breaks the limits, or empty. Shared by the encoder (which
// refuses to write it) and the decoder (which refuses to take it).
struct Check {
    // std::visit needs one overload for each alternative; returning empty means the message
    // passes.
    std::string operator()(const Hello& m) const {
        if (!validHandle(m.handle)) return "a handle is 1 to 24 printable ASCII characters";
        if (m.password.size() > kMaxPasswordBytes || m.operatorPassword.size() > kMaxPasswordBytes)
            return "password too long";
        return {};
    }
    std::string operator()(const Welcome& m) const {
        return validHandle(m.handle) ? std::string() : "a handle is 1 to 24 printable ASCII characters";
    }
    std::string operator()(const PictureList& m) const {
        if (m.pictures.size() > kMaxPictures) return "too many pictures";
        for (const PictureEntry& entry : m.pictures)
            if (entry.name.size() > kMaxPictureNameBytes) return "picture name too long";
        return {};
    }
    std::string operator()(const Open&) const { return {}; }
    std::string operator()(const PictureStart& m) const {
        return m.holds.size() <= kMaxHeldVersions ? std::string() : "too many versions held";
    }
    std::string operator()(const Restored&) const { return {}; }
    std::string operator()(const Cells& m) const {
        if (m.width == 0 || m.height == 0) return "empty rectangle";
        // Multiplied in size_t, so even 65535 x 65535 does not overflow before it is compared.
        if (static_cast<std::size_t>(m.width) * m.height > kMaxRectangleCells) return "rectangle too large";
        if (m.cells.size() != static_cast<std::size_t>(m.width) * m.height) return "cells do not fill the rectangle";
        return {};
    }
    std::string operator()(const Font& m) const {
        const std::size_t count = m.glyphs.size() / kGlyphBytes;
        if (count == 0 || m.glyphs.size() % kGlyphBytes != 0) return "glyphs are 16 bytes each, at least one";
        // Glyph slots run 0 to 255: first 250 with 7 glyphs reaches 257 and is refused.
        if (m.first + count > 256) return "glyphs past the end of the font";
        return {};
    }
    std::string operator()(const Palette& m) const {
        const std::size_t count = m.rgb.size() / 3;
        if (count == 0 || m.rgb.size() % 3 != 0) return "colours are 3 bytes each, at least one";
        if (m.first + count > kPaletteColours) return "colours past the end of the palette";
        // Each colour component must fit in 6 bits, 0 to 63.
        for (const std::uint8_t value : m.rgb)
            if (value > 63) return "colour value over 63";
        return {};
    }
    std::string operator()(const Sauce&) const { return {}; }
    std::string operator()(const Resize& m) const {
        return m.width > 0 && m.lines > 0 ? std::string() : "a picture is at least 1 x 1";
    }
    std::string operator()(const Cursor&) const { return {}; }
    std::string operator()(const Chat& m) const {
        return validChatText(m.text) ? std::string() : "chat text is at most 400 bytes of UTF-8 without control characters";
    }
    std::string operator()(const PastChat& m) const {
        if (!validHandle(m.handle)) return "a handle is 1 to 24 printable ASCII characters";
        return validChatText(m.text) ? std::string() : "chat text is at most 400 bytes of UTF-8 without control characters";
    }
    std::string operator()(const Join& m) const {
        return validHandle(m.handle) ? std::string() : "a handle is 1 to 24 printable ASCII characters";
    }
    std::string operator()(const Leave&) const { return {}; }
    std::string operator()(const Error& m) const {
        return m.text.size() <= kMaxErrorBytes && printableAscii(m.text) ? std::string() : "error text too long";
    }
    std::string operator()(const Refused& m) const {
        return m.text.size() <= kMaxRefusalBytes && printableAscii(m.text) ? std::string() : "refusal text too long";
    }
};

// Each overload writes the type byte, then its fields in exactly the order decodeBody's case for
// that type reads them.
struct Encode {
    Writer& w;
    void operator()(const Hello& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Hello));
        w.u16(m.version);
        w.text8(m.handle);
        w.text16(m.password);
        w.text16(m.operatorPassword);
    }
    void operator()(const Welcome& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Welcome));
        w.u16(m.version);
        w.u16(m.client);
        w.text8(m.handle);
    }
    void operator()(const PictureList& m) const {
        w.u8(static_cast<std::uint8_t>(Type::PictureList));
        // The count is cast to u16; Check, run first, has already held it to kMaxPictures.
        w.u16(static_cast<std::uint16_t>(m.pictures.size()));
        for (const PictureEntry& entry : m.pictures) {
            w.u16(entry.width);
            w.u32(entry.lines);
            w.text8(entry.name);
        }
    }
    void operator()(const Open& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Open));
        w.u16(m.picture);
    }
    void operator()(const PictureStart& m) const {
        w.u8(static_cast<std::uint8_t>(Type::PictureStart));
        w.u16(m.picture);
        w.u16(m.width);
        w.u32(m.lines);
        w.u32(m.sequence);
        w.u32(m.run);
        w.u8(static_cast<std::uint8_t>(m.holds.size()));
        for (const Version& held : m.holds) w.version(held);
    }
    void operator()(const Restored& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Restored));
        w.u16(m.picture);
        w.version(m.version);
    }
    void operator()(const Cells& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Cells));
        w.stamp(m.stamp);
        w.u16(m.left);
        w.u32(m.top);
        w.u16(m.width);
        w.u16(m.height);
        for (const Cell& cell : m.cells) {
            w.u8(cell.ch);
            w.u8(cell.attr);
        }
    }
    void operator()(const Font& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Font));
        w.stamp(m.stamp);
        w.u8(m.first);
        // Sends the number of glyphs, not of bytes; decodeBody multiplies it back by kGlyphBytes.
        w.u16(static_cast<std::uint16_t>(m.glyphs.size() / kGlyphBytes));
        w.bytes(m.glyphs.data(), m.glyphs.size());
    }
    void operator()(const Palette& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Palette));
        w.stamp(m.stamp);
        w.u8(m.first);
        // The number of colours, one byte; the reader multiplies it by 3.
        w.u8(static_cast<std::uint8_t>(m.rgb.size() / 3));
        w.bytes(m.rgb.data(), m.rgb.size());
    }
    void operator()(const Sauce& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Sauce));
        w.stamp(m.stamp);
        // No length goes before these fields: the reader takes as many bytes as each field holds
        // in a freshly made Sauce.
        w.bytes(m.title.data(), m.title.size());
        w.bytes(m.author.data(), m.author.size());
        w.bytes(m.group.data(), m.group.size());
    }
    void operator()(const Resize& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Resize));
        w.stamp(m.stamp);
        w.u16(m.width);
        w.u32(m.lines);
    }
    void operator()(const Cursor& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Cursor));
        w.stamp(m.stamp);
        w.u16(m.column);
        w.u32(m.line);
    }
    void operator()(const Chat& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Chat));
        w.stamp(m.stamp);
        w.text16(m.text);
    }
    void operator()(const PastChat& m) const {
        w.u8(static_cast<std::uint8_t>(Type::PastChat));
        w.u32(m.time);
        w.text8(m.handle);
        w.text16(m.text);
    }
    void operator()(const Join& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Join));
        w.u16(m.client);
        w.text8(m.handle);
    }
    void operator()(const Leave& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Leave));
        w.u16(m.client);
    }
    void operator()(const Error& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Error));
        w.u16(static_cast<std::uint16_t>(m.code));
        w.text8(m.text);
    }
    void operator()(const Refused& m) const {
        w.u8(static_cast<std::uint8_t>(Type::Refused));
        w.stamp(m.stamp);
        w.text8(m.text);
    }
};

// Reads the body of a message of the given type; false for an unknown type.
bool decodeBody(Type type, Reader& r, Message& message) {
    // Returns true even when the read ran short or broke a limit. The caller learns that from
    // r.failed(), since each case only forces failure and leaves.
    switch (type) {
        case Type::Hello: {
            Hello m;
            m.version = r.u16();
            m.handle = r.text(r.u8());
            m.password = r.text(r.u16());
            m.operatorPassword = r.text(r.u16());
            message = std::move(m);
            return true;
        }
        case Type::Welcome: {
            Welcome m;
            m.version = r.u16();
            m.client = r.u16();
            m.handle = r.text(r.u8());
            message = std::move(m);
            return true;
        }
        case Type::PictureList: {
            PictureList m;
            const std::uint16_t count = r.u16();
            // A count over the limit fails the read before any entry is made, so a bad count
            // cannot make the loop run long.
            if (count > kMaxPictures) {
                r.take(r.left() + 1);  // fails the read: too many
                return true;
            }
            // Stops at the first failure instead of filling up to count entries of zeros.
            for (int i = 0; i < count && !r.failed(); ++i) {
                PictureEntry entry;
                entry.width = r.u16();
                entry.lines = r.u32();
                entry.name = r.text(r.u8());
                m.pictures.push_back(std::move(entry));
            }
            message = std::move(m);
            return true;
        }
        case Type::Open:
            message = Open{r.u16()};
            return true;
        case Type::PictureStart: {
            PictureStart m;
            m.picture = r.u16();
            m.width = r.u16();
            m.lines = r.u32();
            m.sequence = r.u32();
            m.run = r.u32();
            const std::uint8_t held = r.u8();
            if (held > kMaxHeldVersions) {
                r.take(r.left() + 1);
                return true;
            }
            // No check inside the loop: held is already at most kMaxHeldVersions, and failed reads
            // just give zero versions.
            for (int i = 0; i < held; ++i) m.holds.push_back(r.version());
            message = std::move(m);
            return true;
        }
        case Type::Restored: {
            Restored m;
            m.picture = r.u16();
            m.version = r.version();
            message = m;
            return true;
        }
        case Type::Cells: {
            Cells m;
            m.stamp = r.stamp();
            m.left = r.u16();
            m.top = r.u32();
            m.width = r.u16();
            m.height = r.u16();
            // Two u16 values multiplied in size_t, at most about 4.3 billion, so it cannot wrap.
            const std::size_t count = static_cast<std::size_t>(m.width) * m.height;
            // The size is checked before the cells are allocated.
            if (count > kMaxRectangleCells || count * 2 > r.left()) {
                r.take(r.left() + 1);
                return true;
            }
            const auto bytes = r.span(count * 2);
            m.cells.resize(count);
            for (std::size_t i = 0; i < count; ++i) m.cells[i] = Cell{bytes[2 * i], bytes[2 * i + 1]};
            message = std::move(m);
            return true;
        }
        case Type::Font: {
            Font m;
            m.stamp = r.stamp();
            m.first = r.u8();
            const std::uint16_t count = r.u16();
            if (count > 256) {
                r.take(r.left() + 1);
                return true;
            }
            // With count at most 256 the product stays small; a short frame makes span fail and
            // leaves glyphs empty.
            const auto bytes = r.span(count * kGlyphBytes);
            m.glyphs.assign(bytes.begin(), bytes.end());
            message = std::move(m);
            return true;
        }
        case Type::Palette: {
            Palette m;
            m.stamp = r.stamp();
            m.first = r.u8();
            // The colour count is one byte, so at most 255 colours, 765 bytes, are asked for.
            const auto bytes = r.span(r.u8() * std::size_t{3});
            m.rgb.assign(bytes.begin(), bytes.end());
            message = std::move(m);
            return true;
        }
        case Type::Sauce: {
            Sauce m;
            m.stamp = r.stamp();
            const auto field = [&r](auto& into) {
                // A failed span copies nothing and the field keeps its default contents; decodeOne
                // still sees the failure.
                const auto bytes = r.span(into.size());
                std::copy(bytes.begin(), bytes.end(), into.begin());
            };
            field(m.title);
            field(m.author);
            field(m.group);
            message = m;
            return true;
        }
        case Type::Resize: {
            Resize m;
            m.stamp = r.stamp();
            m.width = r.u16();
            m.lines = r.u32();
            message = m;
            return true;
        }
        case Type::Cursor: {
            Cursor m;
            m.stamp = r.stamp();
            m.column = r.u16();
            m.line = r.u32();
            message = m;
            return true;
        }
        case Type::Chat: {
            Chat m;
            m.stamp = r.stamp();
            m.text = r.text16(kMaxChatBytes);
            message = std::move(m);
            return true;
        }
        case Type::PastChat: {
            PastChat m;
            m.time = r.u32();
            m.handle = r.text(r.u8());
            m.text = r.text16(kMaxChatBytes);
            message = std::move(m);
            return true;
        }
        case Type::Join: {
            Join m;
            m.client = r.u16();
            m.handle = r.text(r.u8());
            message = std::move(m);
            return true;
        }
        case Type::Leave:
            message = Leave{r.u16()};
            return true;
        case Type::Error: {
            Error m;
            // Any u16 is taken as a code; neither this nor Check compares it with the known codes.
            m.code = static_cast<ErrorCode>(r.u16());
            m.text = r.text(r.u8());
            message = std::move(m);
            return true;
        }
        case Type::Refused: {
            Refused m;
            m.stamp = r.stamp();
            m.text = r.text(r.u8());
            message = std::move(m);
            return true;
        }
    }
    // Reached only when the type byte matches none of the cases above.
    return false;
}

}  // namespace

void encode(const Message& message, std::string& out) {
    // Check runs before the Writer exists, so a refused message leaves out exactly as it was.
    if (std::string why = std::visit(Check{}, message); !why.empty()) throw std::invalid_argument(why);
    Writer writer(out);
    std::visit(Encode{writer}, message);
}

std::string encode(const Message& message) {
    std::string out;
    encode(message, out);
    return out;
}

// On failure offset stays at the start of the message, and message may hold a partly read value;
// only an empty result makes it usable.
std::string decodeOne(std::span<const std::uint8_t> bytes, std::size_t& offset, Message& message) {
    Reader r(bytes, offset);
    const auto type = static_cast<Type>(r.u8());
    // Reading the type byte fails only when no bytes remain at offset.
    if (r.failed()) return "no message";
    if (!decodeBody(type, r, message)) return "unknown message type " + std::to_string(static_cast<int>(type));
    if (r.failed()) return "message cut short or past its limits";
    // Judged after decoding, so a message whose bytes are all present but break a limit (say a
    // Resize of 0 x 0) is refused as well.
    if (std::string why = std::visit(Check{}, message); !why.empty()) return why;
    offset = r.offset();
    return {};
}

// Messages are cleared first. On a fault they keep those read before it, and the reason for that
// one message comes back.
std::string decodeFrame(std::span<const std::uint8_t> frame, std::vector<Message>& messages) {
    messages.clear();
    if (frame.empty()) return "empty frame";
    if (frame.size() > kMaxFrameBytes) return "frame too large";
    std::size_t offset = 0;
    while (offset < frame.size()) {
        // Tested before each read: a frame of exactly kMaxMessagesPerFrame messages passes, and a
        // frame holding more fails.
        if (messages.size() == kMaxMessagesPerFrame) return "too many messages in one frame";
        Message message;
        if (std::string why = decodeOne(frame, offset, message); !why.empty()) return why;
        messages.push_back(std::move(message));
    }
    return {};
}

bool isChange(const Message& message) {
    // The five kinds that alter the picture. Cursor, Chat and Refused also carry a stamp but are
    // not counted here.
    return std::holds_alternative<Cells>(message) || std::holds_alternative<Font>(message) ||
           std::holds_alternative<Palette>(message) || std::holds_alternative<Sauce>(message) ||
           std::holds_alternative<Resize>(message);
}

Stamp* stampOf(Message& message) {
    return std::visit(
        [](auto& m) -> Stamp* {
            // The requires-expression picks the alternatives that have a stamp member, and every
            // other alternative yields null. The pointer points into message and is good while
            // message keeps that alternative.
            if constexpr (requires { m.stamp; }) return &m.stamp;
            else return nullptr;
        },
        message);
}

}  // namespace session
