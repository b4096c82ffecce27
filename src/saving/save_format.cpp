/*
 * Clips a save region to a picture's width: the left column is clamped into 1..pictureWidth, so
 * left 70 and width 20 on 80 columns gives 11.
 */
#include "saving/save_format.h"
#include <algorithm>

int saveRegionColumns(const SaveRegionRect& region, int pictureWidth) {
    const int left = std::clamp<int>(region.left, 1, pictureWidth);
    return std::min<int>(region.width, pictureWidth - left + 1);
}
