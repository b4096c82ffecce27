/*
 * Checks the colour-code text writers. The first test drives each mode's cell callback directly on
 * a TextStream, checking the codes written for a change of attribute and that the stream's
 * previous attribute follows the cell. The other tests save small pictures through SaveFixture and
 * compare whole files in the PC Board, pipe code and ASCII formats. They cover trailing blanks,
 * full rows, the end-of-file byte, and a write cut short by a size limit.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "save_fixture.h"
#include "saving/text_stream_writer.h"
#include "core/page_store.h"

namespace {

// The bytes buffered from the stream's start up to used; each case sets used back to 0, so only
// its own output is compared.
std::string buffered(const TextStream& s) { return std::string(reinterpret_cast<const char*>(s.buffer), s.used); }

TEST(ColourCodeModes, CodesForAChangeOfAttribute) {
    struct Case {
        const TextStreamMode* mode;
        std::uint8_t previous, next;
        std::string written;
    };
    // In the pipe code cases only the changed half is written: 0x17 to 0x1E keeps background 1 and
    // writes foreground |14, while 0x1E to 0x4E writes background 4 as |20 (16 + 4). 0x07 to 0x9C
    // changes both, giving |25 then |12. PC Board always writes @X with both hex digits of the
    // attribute. An unchanged attribute writes nothing in either mode.
    const std::vector<Case> cases = {
        {&pipeCodeTextMode, 0x17, 0x1E, "|14"},
        {&pipeCodeTextMode, 0x1E, 0x4E, "|20"},
        {&pipeCodeTextMode, 0x07, 0x9C, "|25|12"},
        {&pipeCodeTextMode, 0x0F, 0x07, "|07"},
        {&pipeCodeTextMode, 0xF0, 0x00, "|16"},
        {&pipeCodeTextMode, 0x07, 0x07, ""},
        {&pcBoardTextMode, 0x07, 0x1F, "@X1F"},
        {&pcBoardTextMode, 0x07, 0x8E, "@X8E"},
        {&pcBoardTextMode, 0x1F, 0x0F, "@X0F"},
        {&pcBoardTextMode, 0x4E, 0x4E, ""},
    };
    TextStream s;
    for (const Case& c : cases) {
        s.used = 0;
        s.previousAttribute = c.previous;
        // Any codes go out ahead of the character, so each case expects its codes followed by "x".
        c.mode->cell(s, Cell{'x', c.next});
        EXPECT_EQ(buffered(s), c.written + "x") << int(c.previous) << " -> " << int(c.next);
        // The new attribute is remembered so the next cell is compared against it.
        EXPECT_EQ(s.previousAttribute, c.next);
    }
}

using TextModes = SaveFixture;

// The golden files show several rules. The bright blanks after B are dropped, a row of only spaces
// comes out empty, and each row ends in CR LF. "@" and "|" go out unescaped, and both colour
// formats open and close with their reset codes.
TEST_F(TextModes, SmallPictureGolden) {
    // Row 1: a letter, spaces on blue, a letter, bright trailing blanks.
    // Row 2: only spaces on black. Row 3: an "@" and a "|", written as they are.
    put(1, 1, "A", 0x07);
    put(1, 2, "  ", 0x17);
    put(1, 4, "B", 0x1E);
    put(1, 5, "   ", 0x0F);
    put(2, 1, "    ", 0x0C);
    put(3, 1, "@|", 0x1E);
    struct Case {
        SaveFormat format;
        std::string file;
    };
    const std::vector<Case> cases = {
        {SaveFormat::PcBoard, "@X07A@X17  @X1EB\r\n\r\n@|\r\n@X07"},
        {SaveFormat::PipeCode, "|16|07A|17  |14B\r\n\r\n@|\r\n|16|07"},
        {SaveFormat::Ascii, "A  B\r\n\r\n@|\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(save(c.format, 3), c.file) << int(c.format);
}

TEST_F(TextModes, EmptyPictureAndEndOfFileByte) {
    struct Case {
        SaveFormat format;
        bool eof, sauce;
        std::string file;
    };
    const std::vector<Case> cases = {
        {SaveFormat::PcBoard, false, false, "@X07@X07"},
        {SaveFormat::PcBoard, true, false, "@X07@X07\x1a"},
        {SaveFormat::PipeCode, true, false, "|16|07|16|07\x1a"},
        {SaveFormat::PipeCode, true, true, "|16|07|16|07"},
        {SaveFormat::Ascii, false, false, ""},
        {SaveFormat::Ascii, true, false, "\x1a"},
        {SaveFormat::Ascii, true, true, ""},
    };
    // The end-of-file byte 0x1A is added only when addEofChar is set and the page adds no SAUCE
    // record. The colour formats still write their opening and closing codes for zero lines.
    for (const Case& c : cases) {
        settings.addEofChar = c.eof;
        pageFile(currentPage).addSauce = c.sauce;
        EXPECT_EQ(save(c.format, 0), c.file) << int(c.format) << " eof " << c.eof << " sauce " << c.sauce;
    }
    // The loop leaves the last case's flag set, and this line puts it back to false.
    pageFile(currentPage).addSauce = false;
}

// A row filled to the canvas width gets no CR LF, and the next row's text follows straight on; the
// shorter second row still ends in one. After the pipe code reset, attribute 0x1E is written as
// |17 then |14.
TEST_F(TextModes, FullRowsRunOnWithoutLineEnd) {
    for (int width : {80, 160}) {
        SCOPED_TRACE(width);
        useCanvas(width, 3);
        put(1, 1, std::string(static_cast<std::size_t>(width), 'X'), 0x1E);
        put(2, 1, "Y", 0x1E);
        const std::string row(static_cast<std::size_t>(width), 'X');
        EXPECT_EQ(save(SaveFormat::PcBoard, 2), "@X07@X1E" + row + "Y\r\n@X07");
        EXPECT_EQ(save(SaveFormat::PipeCode, 2), "|16|07|17|14" + row + "Y\r\n|16|07");
        EXPECT_EQ(save(SaveFormat::Ascii, 2), row + "Y\r\n");
    }
}

TEST_F(TextModes, ShortWriteSetsWriteFailed) {
    useCanvas(80, 300);
    // 300 rows of 79 characters come to well over 10,000 bytes. The limit given to save cuts the
    // file at exactly 10,000 and the writer reports it through writeFailed.
    for (int l = 1; l <= 300; ++l) put(l, 1, std::string(79, 'a'), l % 2 ? 0x1F : 0x07);
    const std::string file = save(SaveFormat::PcBoard, 300, 10000);
    EXPECT_TRUE(context.writeFailed);
    EXPECT_EQ(file.size(), 10000u);
}

}  // namespace
