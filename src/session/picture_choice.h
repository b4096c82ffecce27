#pragma once
#include <string>
#include "session/messages.h"

// Which of a session's pictures to open: "/PICTURE:" with its number in the
// list (from 1) or its file name (letter case aside); nothing asked opens
// the only picture. Sets index (0-based) and answers empty, else why not:
// for a session of several pictures and no choice, the list to choose from.
std::string choosePicture(const session::PictureList& list, const std::string& asked, std::uint16_t& index);
