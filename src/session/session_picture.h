#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/document.h"
#include "core/sauce_record.h"
#include "session/messages.h"

namespace session {

// One picture of a session as the server holds it: the authoritative cells,
// palette, font and SAUCE description, the sequence number of the last change
// and the file it is kept in.
class SessionPicture {
public:
    // Its lines are the program's, not the emulated machine's: a joined
    // editor holds its copy beside its own page, whatever the picture's size.
    explicit SessionPicture(std::string path) : path_(std::move(path)) {
        doc_.lineMemory = Document::LineMemory::Program;
    }

    // Reads the file with the editor's readers: the picture is as large as
    // its SAUCE record or header says, else as far as its cells reach. A
    // missing file starts a blank picture of blankWidth x blankLines. run:
    // the server's, which numbers the picture's changes from now on; the
    // versions of older runs the file holds come from its record (when it
    // still matches the file), which then says the file is this run's at 0.
    // Empty on success, else why not.
    std::string load(int blankWidth, int blankLines, std::uint32_t run = 1);
    // Writes the picture to its file (format by its extension) through the
    // program's synced replacement, then its record. Empty on success, else
    // why not.
    std::string save();
    // An artist gave back what an older run had taken up to version: the
    // picture holds it now (when it holds some version of that run).
    void restored(const Version& version);

    // Why a change from a client cannot be taken (a palette or font the
    // picture's file format does not hold); empty when it can.
    std::string refusal(const Message& change) const;
    // Applies a change from a client, clipped to the picture (a Resize grows
    // it to take in the size asked for, within kMaxGrownWidth and
    // kMaxGrownLines, and then says the size it has); stamps it with the
    // next sequence number. False when nothing of it is left (a rectangle
    // wholly outside), which is then not a change at all.
    bool apply(Message& change, std::uint16_t author);
    // The whole picture as messages: PictureStart, then its cells, palette,
    // font and SAUCE description, for a client that opens it.
    std::vector<Message> snapshot(std::uint16_t number) const;

    // A client's copy of a picture: blank at the size the server gives, at
    // its run and sequence number, filled by the snapshot that follows.
    void start(const PictureStart& start);
    // Applies a change or snapshot part as the server stamped it. False when
    // it does not follow on (a sequence number skipped or repeated).
    bool follow(Message message);
    // From now on a copy notes the sequence number of the last change of
    // each cell, colour and glyph (a client's copy: what it knows that a
    // restarted server may lack).
    void noteChanges();
    // The sequence number of the change that last set a cell (0-based),
    // colour or glyph; 0 for the snapshot's or without noteChanges.
    std::uint32_t cellChange(int column, int line) const;
    std::uint32_t colourChange(int colour) const;
    std::uint32_t glyphChange(int glyph) const;

    const std::string& path() const { return path_; }
    // The picture's size; its document may hold more lines (blank).
    std::uint16_t width() const { return static_cast<std::uint16_t>(width_); }
    std::uint32_t lines() const { return static_cast<std::uint32_t>(lines_); }
    std::uint32_t sequence() const { return sequence_; }
    std::uint32_t run() const { return run_; }
    Version version() const { return {run_, sequence_}; }
    // The older runs' versions the picture holds whole, newest first.
    const std::vector<Version>& holds() const { return holds_; }
    // Changes since the last save.
    bool changed() const { return savedSequence_ != sequence_; }
    const Document& document() const { return doc_; }
    const SauceRecord& sauce() const { return sauce_; }

private:
    void note(const Message& change);
    // The picture grown to width x lines (never narrower or shorter).
    void growTo(int width, int lines);
    std::string path_;
    Document doc_;
    int width_ = 0, lines_ = 0;
    SauceRecord sauce_{};
    bool addSauce_ = true;
    bool brightBackgrounds_ = false;
    // What the file's format holds besides the cells.
    bool keepsPalette_ = false, keepsFont_ = false;
    std::string formatName_;
    std::uint32_t sequence_ = 0;
    std::uint32_t savedSequence_ = 0;
    std::uint32_t run_ = 0;
    std::vector<Version> holds_;
    bool noting_ = false;
    std::vector<std::uint32_t> cellChanges_;  // width x lines, row by row
    std::vector<std::uint32_t> colourChanges_, glyphChanges_;
};

}  // namespace session
