#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A picture to trace: shown under the page's cells on the displays that draw
// the screen's raster (platform/video.h), never part of the page (no cell
// holds it, no save writes it). Each page has its own, kept with the page
// (core/page_store.h) for the run.
struct ReferenceImage {
    std::string name;                                          // the file it came from
    int width = 0, height = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> pixels;   // 0x00RRGGBB, row-major
    // Its top left in dots of the canvas (column 1, line 1 is 0, 0), its
    // scale in percent and its opacity in percent.
    int left = 0, top = 0;
    int scale = 100;
    int opacity = 50;
    bool shown = true;
    bool empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};
