#pragma once
#include <sys/resource.h>
#include <string>
#include "art_fixture.h"
#include "platform/dos.h"
#include "saving/save_writers.h"

// Writes formats from scratchCanvas into files of the fixture's directory.
class SaveFixture : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        settings.addEofChar = 0;
        imageId = "PIC";
    }

    // Puts cells into scratch line l from column c.
    static void put(int l, int c, const std::string& text, std::uint8_t attr) {
        for (char ch : text) scratchCell(c++, l) = Cell{static_cast<std::uint8_t>(ch), attr};
    }

    // The file that the writer of format makes of rows 1..rows; with a size
    // limit, writes beyond it come up short.
    std::string save(SaveFormat format, int rows, rlim_t sizeLimit = RLIM_INFINITY) {
        SaveRegion = {1, 1, static_cast<std::uint16_t>(canvasWidth), static_cast<std::uint16_t>(rows)};
        saveFormat = format;
        const std::string p = path("out");
        saveHandle = platform::dos::create(p);
        EXPECT_GE(saveHandle, 0);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        limited.rlim_cur = sizeLimit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        writeSaveFormat(format);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        platform::dos::close(saveHandle);
        saveHandle = -1;
        return readFile(p);
    }
};
