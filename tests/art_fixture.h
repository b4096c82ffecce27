#pragma once
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/sauce.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "program/reset_all.h"
#include "saving/save_format.h"
#include "temporary_directory.h"

// The real art files of the corpus tests live beside the project, not in it
// (the build's TESSARY_CORPUS_DIR); a checkout without them skips those tests.
inline bool corpusPresent() { return std::filesystem::is_directory(TESSARY_CORPUS_DIR); }
#define SKIP_WITHOUT_CORPUS() \
    if (!corpusPresent()) GTEST_SKIP() << "no art corpus at " << TESSARY_CORPUS_DIR

// A canvas, the file-format settings and a private directory for the files a
// test reads and writes. Everything is put back afterwards.
class ArtFixture : public TemporaryDirectoryTest {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        TemporaryDirectoryTest::SetUp();
        dir = directory();
        settings = defaultSettings();
        settings.defaultAuthor.set("AUTHOR");
        settings.defaultGroup.set("GROUP");
        for (int column = 1; column <= 160; ++column) tabStops[column - 1] = column % 8 == 1;
        platform::resetMachine(8'000'000);
        resetSettingsBlock();
        resetAll();
        useCanvas(80, 25);
    }

    void TearDown() override {
        freeCanvas();
        settings = Settings{};
        resetSettingsBlock();
        resetAll();
        TemporaryDirectoryTest::TearDown();
    }

    // A canvas whose page holds a picture as wide as it and no lines yet:
    // what a test puts on it (SaveDialogTest::put) or loads sizes it.
    void useCanvas(int width, int lines) {
        freeCanvas();
        allocateCanvas(width, lines);
        editorPage.file.picture = {width, 0};
    }

    std::string path(std::string_view name) const { return (dir / name).string(); }

    // Writes the file in the test's directory and answers its path.
    std::string writeFile(std::string_view name, const std::string& bytes) const {
        const std::string p = path(name);
        TemporaryDirectoryTest::writeFile(p, bytes);
        return p;
    }

public:
    using TemporaryDirectoryTest::readFile;

    static std::string record(const SauceRecord& r) {
        return std::string(reinterpret_cast<const char*>(&r), sizeof r);
    }

    // The characters of line l from column 1, trailing blanks cut.
    static std::string lineText(int l) {
        std::string text;
        for (int c = 1; c <= canvasWidth; ++c) text += static_cast<char>(canvasCell(c, l).ch);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};
