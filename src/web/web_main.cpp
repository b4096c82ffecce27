#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/settings_block.h"
#include "platform/dos.h"
#include "program/editor_start.h"
#include "program/startup.h"
#include "saving/save_dialog.h"
#include "session/join_command.h"
#include "web/web_host.h"
#include "web/web_png_save.h"
#include "web/work_keeper.h"

// The editor in the browser page. The page (web/page.js) has read the
// browser's storage into /home/web_user before this runs: the settings live in
// the program's stand-in file there, as a native program keeps them appended
// to itself, and the pictures opened or dropped on the page in its pictures
// folder, where the file browser starts. The page's address may ask it to
// join a drawing session (page.js passes /JOIN, /NAME and /PICTURE on). The
// pages' unsaved work goes to the page as it changes (web/work_keeper.h).
namespace {

const std::string kHome = "/home/web_user";
const std::string kProgram = kHome + "/tessary";
const std::string kPictures = kHome + "/pictures";

void offerSavedFile(const std::string& fileName) {
    web::offerDownload(fileName);
    web::keepStorage();
}

// A session that cannot be joined leaves the page an editor of its own, and
// says why on the page's status line.
void joinOrSayWhyNot() {
    if (commandLine.joinHost.empty()) return;
    if (const std::string why = joinFromCommandLine(); !why.empty())
        web::say("Tessary cannot join the session: " + why + ". Reload the page to try again.");
}

void savePng() {
    const std::string path = web::savePagePng(kPictures);
    if (path.empty()) web::say("The PNG could not be written.");
    else offerSavedFile(path);
}

}  // namespace

int main(int argc, char** argv) {
    // The browser's C library starts with a mask of 0777, which would leave
    // saved files unreadable (and so not offered for download).
    ::umask(022);
    platform::dos::setOwnExecutable(kProgram);
    if (!readSettingsBlock()) createDefaultSettingsBlock();
    ::chdir(kPictures.c_str());
    web::WorkKeeper work;
    web::keptWork = &work;
    fileSaved = [](const std::string& fileName, bool wholePicture) {
        offerSavedFile(fileName);
        if (wholePicture) web::keptWork->currentPageSaved();
    };
    web::pngRequested = savePng;
    startEditor(std::vector<std::string>(argv + 1, argv + argc), joinOrSayWhyNot);
}
