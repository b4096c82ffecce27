#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/sauce.h"
#include "platform/heap.h"
#include "saving/save_format.h"

// A canvas, the file-format settings and a private directory for the files a
// test reads and writes. Everything is put back afterwards.
class ArtFixture : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        char pattern[] = "/tmp/tessary-art-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        settings = Settings{};
        settings.extAnsi.set("ANS");
        settings.extBinary.set("BIN");
        settings.extPalette.set("PAL");
        settings.extFont.set("FNT");
        settings.defaultAuthor.set("AUTHOR");
        settings.defaultGroup.set("GROUP");
        for (int column = 1; column <= 160; ++column) tabStops[column - 1] = column % 8 == 1;
        platform::heap::reset(8'000'000);
        currentPage = 1;
        resetEditingState();
        useCanvas(80, 25);
    }

    void TearDown() override {
        freeCanvas();
        resetEditingState();
        settings = Settings{};
        SaveRegion = {};
        saveFormat = SaveFormat::Ask;
        videoPreparation = VideoPreparation::Ask;
        writeFailed = false;
        saveHandle = -1;
        std::filesystem::remove_all(dir);
    }

    void useCanvas(int width, int lines) {
        freeCanvas();
        allocateCanvas(width, lines);
    }

    std::string path(std::string_view name) const { return (dir / name).string(); }

    std::string writeFile(std::string_view name, std::string_view bytes) const {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

public:
    static std::string readFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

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
