#pragma once
#include <string>

#include "console/host_wording.h"

// The browser page's words for the editor's texts that name a PC's things
// (console/host_wording.h): the folders under the page's home folder are the
// browser's storage, the settings are kept there, and options of the command
// line the page cannot be given are not offered.
namespace web {

// The page's home folder and the pictures folder in it, as the editor's
// folder line names them.
inline constexpr const char* kHomeAsDos = "C:\\home\\web_user\\";
inline constexpr const char* kPicturesAsDos = "C:\\home\\web_user\\pictures\\";

std::string wording(Wording which, const std::string& native);

// Why a connection to a session server ended, in words short enough for the
// editor's "Session lost: ..." line (the browser's WebSocket close code).
std::string connectionEndedText(int closeCode);

}  // namespace web
