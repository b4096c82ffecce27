#pragma once
#include <cstdint>
#include <string>

#include "pixels/sixel_encoder.h"

// Pictures in the kitty graphics protocol (kitty, WezTerm, Ghostty): an
// indexed PNG (f=100) of up to 256 colours, each line that repeats the one
// above filtered to zeros (a picture at 4 terminal pixels a dot costs little
// more than at 1), else 24-bit pixels deflated; base64-encoded, in APC
// strings of at most 4096 bytes of data each, shown at the text cursor.
namespace pixels {

// Appends the picture as image id (1 or more), placed at the text cursor
// above the text, the cursor left where it is and no answer asked for.
// Images of the same z-index overlap in the order of their ids (the higher
// on top).
void encodeKitty(const PixelRect& rect, std::uint32_t id, std::string& out);

// Deletes image id and frees its data.
void deleteKittyImage(std::uint32_t id, std::string& out);
// Deletes every image shown and frees their data.
void deleteAllKittyImages(std::string& out);

}  // namespace pixels
