#include "web/web_wording.h"

#include <string_view>

namespace web {

namespace {

// A folder line: the pictures folder is the browser's storage of pictures,
// the rest of the home folder its storage too; folders elsewhere live in the
// page's memory only and are gone with the page.
std::string folderText(const std::string& dos) {
    const auto under = [&](std::string_view folder) { return dos.starts_with(folder); };
    if (under(kPicturesAsDos)) return "Browser storage\\" + dos.substr(std::string_view(kPicturesAsDos).size());
    if (under(kHomeAsDos)) return "Browser storage (home)\\" + dos.substr(std::string_view(kHomeAsDos).size());
    if (dos.size() >= 2 && dos[1] == ':') return "Not stored: " + dos.substr(2);
    return dos;
}

}  // namespace

std::string wording(Wording which, const std::string& native) {
    switch (which) {
    case Wording::Directory:
        return folderText(native);
    case Wording::SettingsPlace:
        return "|04Settings saved |07in this browser's storage|08.";
    case Wording::RoomForMore:
    case Wording::MoreLines:
        return "";   // the page's canvas has the size it has
    case Wording::ShellFailed:
        return "|04A web page starts no shell or other programs|08.";
    }
    return native;
}

std::string connectionEndedText(int closeCode) {
    switch (closeCode) {
    case 1000: return "closed";
    case 1001: return "the server is shutting down";
    case 1006: return "the server or network went away";
    case 1002:
    case 1003:
    case 1007:
    case 1008: return "the server refused the page";
    case 1009: return "a message was too big";
    case 1011: return "the server failed";
    case 1015: return "the secure connection failed";
    default: return "the connection ended";
    }
}

}  // namespace web
