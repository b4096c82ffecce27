#include "settings/settings_save.h"
#include <cstdlib>
#include <exception>
#include <string>
#include "console/dialog_loop.h"
#include "console/host_wording.h"
#include "console/keyboard_input.h"
#include "console/notices.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/settings_block.h"
#include "platform/video.h"

namespace {

// Where the settings went, for the line after the dialog: the home directory
// as "~", and a path too long for the row shown by its end.
std::string settingsPlaceText() {
    const std::string label = settingsInUserFile() ? "|04Settings saved |07in your own file |15"
                                                   : "|04Settings saved |07in the program file |15";
    std::string path = settingsLocation();
    const char* home = std::getenv("HOME");
    const std::string homePrefix = home != nullptr && home[0] == '/' ? std::string(home) + "/" : std::string();
    if (!homePrefix.empty() && path.starts_with(homePrefix)) path = "~/" + path.substr(homePrefix.size());
    return hostWording(Wording::SettingsPlace,
                       label + pipeLiteral(shortenedPath(path, platform::video::kColumns - pipeToCells(label).size())));
}

}  // namespace

bool storeSettings(int row) {
    const bool changed = settingsBlockChanged();
    std::string reason;
    try {
        reason = writeSettingsBlock();
    } catch (const std::exception& error) {
        reason = error.what();
        if (reason.empty()) reason = "write error";
    }
    if (reason.empty()) {
        if (changed) noticeAfterRedraw(settingsPlaceText());
        return true;
    }
    // A reason too long to follow the words goes onto the row below them,
    // its path shortened from the left: the reason itself stays in view.
    const std::string label = "|04Settings not saved|08, |07kept for this run|08: |07";
    const std::size_t room = platform::video::kColumns - pipeToCells(label).size();
    const std::string fitted = fitPathLine(reason, room);
    if (fitted.size() <= room || row < 2) {
        writePrompt(label + pipeLiteral(fitted), 1, row, false);
    } else {
        writePrompt(label, 1, row - 1, false);
        writePrompt("|07" + pipeLiteral(fitPathLine(reason, platform::video::kColumns)), 1, row, false);
    }
    showCursor(false);
    waitForAnyKey();
    return false;
}
