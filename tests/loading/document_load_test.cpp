#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "art_fixture.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "loading/page_file_info.h"
#include "platform/heap.h"

// The readers draw into the document they are given: another document than
// the editor's page gets exactly what the page would get, and the page keeps
// what it held; several threads read into documents of their own at once.

namespace {

std::vector<Cell> cellsOf(const Document& doc) {
    std::vector<Cell> cells;
    for (int l = 1; l <= doc.lines; ++l) cells.insert(cells.end(), doc.cells[l], doc.cells[l] + doc.width);
    return cells;
}

bool sameLook(const PaletteAndFont& a, const PaletteAndFont& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One file of each reader: text streams, cells, XBin (with its own font and palette), iCEDraw.
const char* const kFiles[] = {"RA-ROUTE.ANS", "bs-alove.bin", "bs-alove.adf", "bs-alove.xb",
                              "CT-XBIN.XB",   "MD-XMAS.IDF",  "SCREEN4.PCB",  "US-CIA.LGO"};

std::string corpusFile(const char* name) { return std::string(TESSARY_CORPUS_DIR) + "/" + name; }

class DocumentLoad : public ArtFixture {};

// The cells and look a load into the editor's page gives, from a look of all start bytes.
struct Loaded {
    std::vector<Cell> cells;
    PaletteAndFont look;
};

Loaded loadIntoPage(const char* name, std::uint8_t start) {
    std::memset(&activeLook, start, sizeof activeLook);
    LoadContext load;
    EXPECT_TRUE(readIntoPage(load, editorPage, corpusFile(name), {}, false)) << load.refusal;
    return {cellsOf(editorPage), activeLook};
}

TEST_F(DocumentLoad, AReaderDrawsIntoTheDocumentItIsGivenAndLeavesThePageAlone) {
    SKIP_WITHOUT_CORPUS();
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        useCanvas(80, 200);
        const Loaded expected = loadIntoPage(name, 0x11);

        // The page holds something else, which the load into the other document must not touch.
        for (int l = 1; l <= canvasLines; ++l) std::fill_n(canvas[l], canvasWidth, Cell{'#', 0x1E});
        std::memset(&activeLook, 0x2A, sizeof activeLook);
        const std::vector<Cell> pageBefore = cellsOf(editorPage);
        const PaletteAndFont pageLookBefore = activeLook;

        Document other;
        other.allocate(80, 200);
        std::memset(&other.look, 0x11, sizeof other.look);
        LoadContext load;
        ASSERT_TRUE(readIntoPage(load, other, corpusFile(name), {}, false)) << load.refusal;
        EXPECT_EQ(cellsOf(other), expected.cells);
        EXPECT_TRUE(sameLook(other.look, expected.look));
        EXPECT_EQ(cellsOf(editorPage), pageBefore);
        EXPECT_TRUE(sameLook(activeLook, pageLookBefore));
    }
}

TEST_F(DocumentLoad, ThreadsReadIntoDocumentsOfTheirOwnAtOnce) {
    SKIP_WITHOUT_CORPUS();
    std::vector<Loaded> expected;
    for (const char* name : kFiles) {
        useCanvas(80, 200);
        expected.push_back(loadIntoPage(name, 0x11));
    }
    constexpr int kThreads = 4, kRounds = 5;
    const int files = static_cast<int>(std::size(kFiles));
    std::vector<std::string> faults(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            platform::heap::reset(1 << 20);
            Document doc;
            doc.allocate(80, 200);
            // Each thread takes the files in another order, so different readers run side by side.
            for (int k = 0; k < kRounds * files && faults[t].empty(); ++k) {
                const int f = (k + t * 3) % files;
                std::memset(&doc.look, 0x11, sizeof doc.look);
                LoadContext load;
                load.showsProgress = false;
                if (!readIntoPage(load, doc, corpusFile(kFiles[f]), {}, false))
                    faults[t] = std::string(kFiles[f]) + " not read: " + load.refusal;
                else if (cellsOf(doc) != expected[f].cells || !sameLook(doc.look, expected[f].look))
                    faults[t] = std::string(kFiles[f]) + " read otherwise than alone";
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], "") << "thread " << t;
}

}  // namespace
