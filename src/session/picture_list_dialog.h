#pragma once
#include <cstdint>
#include <optional>
#include "session/messages.h"

// The session's pictures to choose from, one a row with its number, file
// name and size, on a screen of its own before the picture opens: Up and
// Down (PgUp, PgDn, Home, End) move, Enter opens the one selected, Esc
// answers nothing. A list longer than the screen scrolls.
std::optional<std::uint16_t> askForPicture(const session::PictureList& list);
