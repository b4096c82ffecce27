#include "settings/settings_save.h"
#include <exception>
#include <string>
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "core/settings_block.h"

bool storeSettings(int row) {
    std::string reason;
    try {
        reason = writeSettingsBlock();
    } catch (const std::exception& error) {
        reason = error.what();
        if (reason.empty()) reason = "write error";
    }
    if (reason.empty()) return true;
    // Bars in the reason are doubled so that they show as themselves.
    std::string shown;
    for (char c : reason) shown += c == '|' ? std::string("||") : std::string(1, c);
    writePrompt("|04Settings not saved|08, |07kept for this run|08: |07" + shown, 1, row, false);
    showCursor(false);
    waitKey();
    return false;
}
