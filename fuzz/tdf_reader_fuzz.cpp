// Block-letter font files: any bytes give fonts whose letters are within
// their sizes, and what the reader keeps survives the writer and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include "letters/letter_setting.h"
#include "loading/tdf_reader.h"
#include "saving/tdf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TdfFile tdf = readTdf(std::span<const std::uint8_t>(data, size));
    for (const LetterFont& font : tdf.fonts) {
        if (font.name.size() > kLetterNameLength || font.spacing > kLetterMaxSpacing) std::abort();
        for (const auto& glyph : font.glyphs) {
            if (!glyph) continue;
            if (glyph->width < 1 || glyph->width > kLetterMaxWidth || glyph->height < 1 ||
                glyph->height > kLetterMaxHeight ||
                glyph->cells.size() != static_cast<std::size_t>(glyph->width * glyph->height))
                std::abort();
        }
        const SetLetters set = setText(font, "Az!~ 09\nq", 7, OutlineStyle::Blocks);
        if (set.cells.size() != static_cast<std::size_t>(set.width * set.height)) std::abort();
    }
    const TdfFile again = readTdf(writeTdf(tdf.fonts));
    if (again.fonts.size() != tdf.fonts.size()) std::abort();
    return 0;
}
