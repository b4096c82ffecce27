/*
 * Holds one session picture as a document with a running change sequence, for both the serving
 * side and a following editor. The server side loads the picture or starts a blank one. It stamps
 * each applied change with the next sequence number and saves the file together with a record of
 * the run, the sequence and the file's digest. A follower rebuilds the picture from snapshot's
 * messages through start and follow, and accepts only the change numbered one past its own. After
 * noteChanges, each cell, colour and glyph also remembers the sequence that last changed it.
 */
#include "session/session_picture.h"
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/sauce.h"
#include "platform/standard_data.h"
#include "program/batch_convert.h"
#include "session/picture_record.h"

namespace session {

std::string SessionPicture::load(int blankWidth, int blankLines, std::uint32_t run) {
    std::string why;
    // Nothing is read when picturesWriteTo refuses the path; its reason is returned instead.
    if (!picturesWriteTo(path_, why)) return why;
    struct stat status {};
    PictureFileShape shape;
    // Reset before reading, so values left over from an earlier picture do not carry over.
    doc_.file.sauce = {};
    doc_.file.addSauce = settings.addSauceByDefault != 0;
    // An existing file is read. A missing file (ENOENT) starts a blank picture, and any other stat
    // failure returns its system message.
    if (::stat(path_.c_str(), &status) == 0) {
        if (std::string failed = readPictureFile(path_, doc_, shape); !failed.empty()) return failed;
    } else if (errno == ENOENT) {
        std::copy_n(paletteTable, sizeof doc_.look.palette, doc_.look.palette);
        std::copy_n(fontTable, sizeof doc_.look.font, doc_.look.font);
        // This copies three 16-byte glyphs from vgaFont8x16, starting at glyph 7, over the ones
        // fontTable gave.
        std::copy_n(vgaFont8x16 + 7 * 16, 3 * 16, doc_.look.font + 7 * 16);
        doc_.release();
        // The blank picture starts one line high. doc_.grow below brings it to blankLines.
        doc_.allocateGrowing(std::max(blankWidth, 1), 1);
        shape.rows = blankLines;
    } else {
        return std::strerror(errno);
    }
    // The picture's size as the load found it (the lines a record counts
    // past the last one drawn included); the lines of a growing document
    // past it are blank.
    width_ = doc_.width;
    // At least one line, even when the read found none.
    lines_ = std::max(shape.rows, 1);
    doc_.grow(lines_);
    brightBackgrounds_ = shape.brightBackgrounds;
    sauce_ = doc_.file.sauce;
    addSauce_ = doc_.file.addSauce;
    const FormatHolds holds = formatHolds(path_);
    keepsPalette_ = holds.palette;
    keepsFont_ = holds.font;
    formatName_ = holds.name;

    // What the file holds of the run that wrote it (and of the runs that
    // one held), when its record still tells the truth about it.
    run_ = run;
    sequence_ = savedSequence_ = 0;
    holds_.clear();
    const std::string digest = pictureFileDigest(path_);
    if (digest.empty()) return "cannot read " + path_;
    PictureRecord record;
    // The record counts only when its digest matches the file, meaning the file was not changed
    // since the record was written. It must also come from a different run than this one.
    if (readPictureRecord(path_, record) && record.digest == digest && record.version.run != run) {
        holds_.push_back(record.version);
        for (const Version& held : record.holds)
            if (holds_.size() < kMaxHeldVersions && held.run != run) holds_.push_back(held);
    }
    // The record is rewritten at once, so it describes the file as this run found it.
    if (std::string failed = writePictureRecord(path_, {version(), holds_, digest}); !failed.empty())
        return "cannot write " + pictureRecordPath(path_) + ": " + failed;
    return {};
}

void SessionPicture::restored(const Version& version) {
    for (Version& held : holds_)
        if (held.run == version.run) held.sequence = std::max(held.sequence, version.sequence);
}

std::string SessionPicture::save() {
    // The sequence is taken before writing, so the record names the state that was written.
    const std::uint32_t sequence = sequence_;
    doc_.file.sauce = sauce_;
    doc_.file.addSauce = addSauce_;
    std::string failed = writePictureFile(path_, lines_, brightBackgrounds_, doc_);
    // This is taken back even when the write failed, since the write may already have dated it.
    sauce_ = doc_.file.sauce;  // the write dates the record
    if (!failed.empty()) return failed;
    savedSequence_ = sequence;
    const std::string digest = pictureFileDigest(path_);
    if (digest.empty()) return "cannot read it back";
    // The digest is of the file just written, which lets a later load recognise the record as
    // matching.
    return writePictureRecord(path_, {{run_, sequence}, holds_, digest});
}

namespace {

struct Apply {
    Document& doc;
    SauceRecord& sauce;
    int width, lines;  // the picture's size

    // Cells are clipped to the picture, and the message itself is cut down so its echo matches. At
    // width 80, a rectangle at left 78 and 5 wide keeps 2 cells per row. A rectangle entirely
    // outside returns false and changes nothing.
    bool operator()(Cells& m) const {
        // Clipped to the picture: the echo carries only what was drawn.
        const std::uint32_t right = std::min<std::uint32_t>(m.left + std::uint32_t{m.width}, static_cast<std::uint32_t>(width));
        // The sum is taken in 64 bits so that a top near the maximum cannot wrap.
        const std::uint64_t bottom = std::min<std::uint64_t>(std::uint64_t{m.top} + m.height, static_cast<std::uint64_t>(lines));
        if (m.left >= right || m.top >= bottom) return false;
        const auto width = static_cast<std::uint16_t>(right - m.left);
        const auto height = static_cast<std::uint16_t>(bottom - m.top);
        if (width != m.width || height != m.height) {
            std::vector<Cell> kept;
            kept.reserve(std::size_t{width} * height);
            for (int row = 0; row < height; ++row)
                kept.insert(kept.end(), m.cells.begin() + std::ptrdiff_t{row} * m.width,
                            m.cells.begin() + std::ptrdiff_t{row} * m.width + width);
            m.cells = std::move(kept);
            m.width = width;
            m.height = height;
        }
        for (int row = 0; row < height; ++row)
            std::copy_n(m.cells.begin() + std::ptrdiff_t{row} * width, width,
                        &doc.cell(m.left + 1, static_cast<int>(m.top) + row + 1));
        return true;
    }
    bool operator()(Font& m) const {
        // Glyphs are written from glyph first onwards, kGlyphBytes bytes each.
        std::copy(m.glyphs.begin(), m.glyphs.end(), doc.look.font + m.first * kGlyphBytes);
        // The font as the file stored it is this one no more: an XBin save
        // writes the font drawn with.
        doc.file.xbinFont = StoredFont{};
        return true;
    }
    bool operator()(Palette& m) const {
        // Three bytes per colour, starting at colour first.
        std::copy(m.rgb.begin(), m.rgb.end(), doc.look.palette + m.first * 3);
        return true;
    }
    bool operator()(Sauce& m) const {
        std::copy(m.title.begin(), m.title.end(), sauce.title);
        std::copy(m.author.begin(), m.author.end(), sauce.author);
        std::copy(m.group.begin(), m.group.end(), sauce.group);
        return true;
    }
    // Every other message kind is not a change to the picture, and returns false.
    bool operator()(auto&) const { return false; }
};

bool blankField(const auto& field) {
    // Both spaces and NULs count as empty.
    return std::all_of(field.begin(), field.end(), [](char c) { return c == ' ' || c == '\0'; });
}

}  // namespace

std::string SessionPicture::refusal(const Message& change) const {
    // Only a palette or font change can be refused, and only when the file's format cannot store
    // it. An empty result means the change is accepted.
    const char* what = std::holds_alternative<Palette>(change) && !keepsPalette_ ? "palette"
                       : std::holds_alternative<Font>(change) && !keepsFont_     ? "font"
                                                                                 : nullptr;
    if (!what) return {};
    // For example, this gives "its file holds no palette" when no format name is known.
    return (formatName_.empty() ? std::string("its file") : "an " + formatName_ + " file") + " holds no " + what;
}

void SessionPicture::growTo(int width, int lines) {
    // Never shrinks. Each side grows only past its current size.
    if (width <= width_ && lines <= lines_) return;
    width = std::max(width, width_);
    lines = std::max(lines, lines_);
    if (width > doc_.width) {
        // Wider lines: the picture moves into a document of the new width.
        const int oldWidth = doc_.width, oldLines = doc_.lines;
        std::vector<Cell> kept;
        kept.reserve(static_cast<std::size_t>(oldWidth) * static_cast<std::size_t>(oldLines));
        for (int line = 1; line <= oldLines; ++line)
            kept.insert(kept.end(), doc_.cells[line], doc_.cells[line] + oldWidth);
        doc_.release();
        doc_.allocateGrowing(width, std::max(lines, oldLines));
        for (int line = 1; line <= oldLines; ++line)
            std::copy_n(kept.begin() + static_cast<std::ptrdiff_t>(line - 1) * oldWidth, oldWidth, doc_.cells.line[line]);
    }
    doc_.grow(lines);
    if (noting_) {
        std::vector<std::uint32_t> changes(static_cast<std::size_t>(width) * static_cast<std::size_t>(lines), 0);
        // Each old row moves to its offset at the new width. Going from 80 to 100 columns, row 2
        // moves from offset 160 to 200. New cells start at 0, meaning unchanged.
        for (int line = 0; line < lines_; ++line)
            std::copy_n(cellChanges_.begin() + static_cast<std::ptrdiff_t>(line) * width_, width_,
                        changes.begin() + static_cast<std::ptrdiff_t>(line) * width);
        cellChanges_ = std::move(changes);
    }
    // Set last, because the copy above still needs the old width_ and lines_.
    width_ = width;
    lines_ = lines;
}

bool SessionPicture::apply(Message& change, std::uint16_t author) {
    if (auto* resize = std::get_if<Resize>(&change)) {
        // Grown as asked, as far as the limits allow (a picture read larger
        // than them keeps its size); never smaller.
        growTo(std::min<int>(resize->width, std::max<int>(width_, kMaxGrownWidth)),
               static_cast<int>(std::min<std::uint32_t>(resize->lines, std::max<std::uint32_t>(lines(), kMaxGrownLines))));
        // The message now carries the size actually reached, so its echo tells everyone the true
        // size.
        resize->width = width();
        resize->lines = lines();
    } else if (!std::visit(Apply{doc_, sauce_, width_, lines_}, change)) {
        // A change that was not applied gets no stamp and uses up no sequence number.
        return false;
    }
    // A description given in the session goes into the file with a record.
    if (const auto* sauce = std::get_if<Sauce>(&change);
        sauce && !(blankField(sauce->title) && blankField(sauce->author) && blankField(sauce->group)))
        addSauce_ = true;
    Stamp* stamp = stampOf(change);
    stamp->author = author;
    // Only applied changes take a sequence number. That keeps the numbers consecutive, which
    // follow's one-past check relies on.
    stamp->sequence = ++sequence_;
    return true;
}

void SessionPicture::start(const PictureStart& start) {
    doc_.release();
    width_ = std::max<int>(start.width, 1);
    // Lines are held between 1 and INT32_MAX, and the width to at least 1.
    lines_ = std::max<int>(static_cast<int>(std::min<std::uint32_t>(start.lines, INT32_MAX)), 1);
    doc_.allocateGrowing(width_, lines_);
    sequence_ = start.sequence;
    run_ = start.run;
    holds_ = start.holds;
    // The change notes are rebuilt at the new size, all zero.
    if (noting_) noteChanges();
}

void SessionPicture::noteChanges() {
    noting_ = true;
    // Zero means the cell has not changed since noting began.
    cellChanges_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(lines_), 0);
    colourChanges_.assign(kPaletteColours, 0);
    glyphChanges_.assign(256, 0);
}

std::uint32_t SessionPicture::cellChange(int column, int line) const {
    // Places off the picture, or any place while noting is off, read as 0.
    if (!noting_ || column < 0 || column >= width_ || line < 0 || line >= lines_) return 0;
    return cellChanges_[static_cast<std::size_t>(line) * static_cast<std::size_t>(width_) +
                        static_cast<std::size_t>(column)];
}
std::uint32_t SessionPicture::colourChange(int colour) const {
    return noting_ && colour >= 0 && colour < static_cast<int>(kPaletteColours) ? colourChanges_[static_cast<std::size_t>(colour)] : 0;
}
std::uint32_t SessionPicture::glyphChange(int glyph) const {
    return noting_ && glyph >= 0 && glyph < 256 ? glyphChanges_[static_cast<std::size_t>(glyph)] : 0;
}

void SessionPicture::note(const Message& change) {
    // This is the sequence follow has just taken, so every cell changed gets that number.
    const std::uint32_t sequence = sequence_;
    if (const auto* cells = std::get_if<Cells>(&change)) {
        // Clipped the same way Apply clips, so nothing is noted outside the picture.
        const int right = std::min<int>(cells->left + cells->width, width_);
        const auto bottom = static_cast<int>(std::min<std::uint64_t>(std::uint64_t{cells->top} + cells->height,
                                                                      static_cast<std::uint64_t>(lines_)));
        for (int line = static_cast<int>(cells->top); line < bottom; ++line)
            for (int column = cells->left; column < right; ++column)
                cellChanges_[static_cast<std::size_t>(line) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(column)] = sequence;
    } else if (const auto* palette = std::get_if<Palette>(&change)) {
        // The range runs from first for rgb.size() / 3 colours.
        std::fill_n(colourChanges_.begin() + palette->first, palette->rgb.size() / 3, sequence);
    } else if (const auto* font = std::get_if<Font>(&change)) {
        std::fill_n(glyphChanges_.begin() + font->first, font->glyphs.size() / kGlyphBytes, sequence);
    }
}

bool SessionPicture::follow(Message message) {
    // Messages that are not changes are accepted without effect.
    if (!isChange(message)) return true;
    const Stamp* stamp = stampOf(message);
    // Snapshot parts carry the start's own sequence with author 0. They are applied without moving
    // the sequence and are not noted.
    if (stamp->sequence == sequence_ && stamp->author == 0) {  // part of the snapshot
        std::visit(Apply{doc_, sauce_, width_, lines_}, message);
        return true;
    }
    // A gap or a repeated number is refused and leaves the picture as it was.
    if (stamp->sequence != sequence_ + 1) return false;
    if (const auto* resize = std::get_if<Resize>(&message))
        growTo(resize->width, static_cast<int>(std::min<std::uint32_t>(resize->lines, INT32_MAX)));
    else
        std::visit(Apply{doc_, sauce_, width_, lines_}, message);
    sequence_ = stamp->sequence;
    if (noting_) note(message);
    return true;
}

std::vector<Message> SessionPicture::snapshot(std::uint16_t number) const {
    std::vector<Message> messages;
    // PictureStart comes first, so the receiving start() sizes the document before any cells
    // arrive.
    messages.push_back(PictureStart{number, width(), lines(), sequence_, run_, holds_});
    const Stamp stamp{number, 0, sequence_, 0};
    // Whole rows per message, as many as fit under kMaxRectangleCells, and always at least one.
    // For example, at width 160 a limit of 4000 cells gives 25 rows, and the last message takes
    // whatever remains.
    const int rowsPerMessage = std::max<int>(1, static_cast<int>(kMaxRectangleCells / std::max(width_, 1)));
    for (int top = 0; top < lines_; top += rowsPerMessage) {
        Cells cells;
        cells.stamp = stamp;
        cells.top = static_cast<std::uint32_t>(top);
        cells.width = width();
        cells.height = static_cast<std::uint16_t>(std::min(rowsPerMessage, lines_ - top));
        cells.cells.reserve(std::size_t{cells.width} * cells.height);
        for (int row = 0; row < cells.height; ++row)
            cells.cells.insert(cells.cells.end(), doc_.cells[top + row + 1], doc_.cells[top + row + 1] + width_);
        messages.push_back(std::move(cells));
    }
    messages.push_back(Palette{stamp, 0, {}});
    // Each palette value is masked to its low 6 bits, giving 0 to 63.
    for (const std::uint8_t value : doc_.look.palette) std::get<Palette>(messages.back()).rgb.push_back(value & 63);
    // This covers 4096 bytes of font data, starting at glyph 0.
    messages.push_back(Font{stamp, 0, std::vector<std::uint8_t>(doc_.look.font, doc_.look.font + 4096)});
    Sauce sauce{stamp, {}, {}, {}};
    // Each field is copied at its fixed length from the stored record.
    std::copy_n(sauce_.title, sauce.title.size(), sauce.title.begin());
    std::copy_n(sauce_.author, sauce.author.size(), sauce.author.begin());
    std::copy_n(sauce_.group, sauce.group.size(), sauce.group.begin());
    messages.push_back(sauce);
    return messages;
}

}  // namespace session
