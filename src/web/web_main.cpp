#include <unistd.h>

#include <string>
#include <vector>

#include "blocks/block_selection.h"
#include "core/settings_block.h"
#include "loading/file_browser.h"
#include "loading/load_file.h"
#include "platform/dos.h"
#include "program/command_dispatch.h"
#include "program/startup.h"
#include "saving/save_dialog.h"
#include "settings/config_dialog.h"
#include "web/web_host.h"

// The editor in the browser page. The page (web/page.js) has mounted the
// browser's storage at /home/web_user before this runs: the settings live in
// the program's stand-in file there, as a native program keeps them appended
// to itself, and the pictures opened or dropped on the page in its pictures
// folder, where the file browser starts.
namespace {

const std::string kHome = "/home/web_user";
const std::string kProgram = kHome + "/tessary";
const std::string kPictures = kHome + "/pictures";

void offerSavedFile(const std::string& fileName) {
    web::offerDownload(fileName);
    web::keepStorage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> parameters(argv + 1, argv + argc);
    platform::dos::setOwnExecutable(kProgram);
    if (!readSettingsBlock()) createDefaultSettingsBlock();
    ::chdir(kPictures.c_str());
    installEditingHandlers();
    installBlockHandlers();
    loadFileBrowser = browseFiles;
    startupConfiguration = startupConfigDialog;
    fileSaved = offerSavedFile;
    parseCommandLine(parameters);
    startHost();
    runEditor();
}
