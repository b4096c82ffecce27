#pragma once
#include <sys/resource.h>
#include <string>
#include "art_fixture.h"
#include "platform/dos.h"
#include "saving/save_writers.h"

// Writes formats from scratchCanvas into files of the fixture's directory.
class SaveFixture : public ArtFixture {
protected:
    // The save the writers write for: image ID "PIC"; after save, what the
    // last writer left in it.
    SaveContext context;

    void SetUp() override {
        ArtFixture::SetUp();
        settings.addEofChar = 0;
        context.choice.imageId = "PIC";
    }

    // Puts cells into scratch line l from column c.
    static void put(int l, int c, const std::string& text, std::uint8_t attr) {
        for (char ch : text) scratchCell(c++, l) = Cell{static_cast<std::uint8_t>(ch), attr};
    }

    // The file that the writer of format makes of rows 1..rows; with a size
    // limit, writes beyond it come up short.
    std::string save(SaveFormat format, int rows, rlim_t sizeLimit = RLIM_INFINITY) {
        context.choice.region = {1, 1, static_cast<std::uint16_t>(canvasWidth), static_cast<std::uint16_t>(rows)};
        context.choice.format = format;
        const std::string p = path("out");
        context.handle = platform::dos::create(p);
        EXPECT_GE(context.handle, 0);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        limited.rlim_cur = sizeLimit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        writeSaveFormat(context);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        platform::dos::close(context.handle);
        context.handle = -1;
        return readFile(p);
    }
};
