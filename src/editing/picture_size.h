#pragma once
#include <optional>
#include <string_view>
#include "core/page_file.h"

// The picture size command (Alt+=): the artist gives the current page's
// picture a new width and height on the prompt rows. Cells outside the new
// size stay on the canvas, outside the picture (a save leaves them out);
// the change is one undo step.
void askPictureSize();

// The size an answer asks for: "WxH", "W" or "Wx" (the height kept), "xH"
// (the width kept); each at least 1 and at most the canvas's. Nothing for an
// answer that is no size.
std::optional<PictureSize> parsePictureSize(std::string_view answer, PictureSize now, int canvasColumns,
                                            int canvasLines);
