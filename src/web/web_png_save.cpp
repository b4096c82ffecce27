#include "web/web_png_save.h"

#include <algorithm>
#include <utility>

#include "core/canvas.h"
#include "core/editor_state.h"
#include "platform/dos.h"
#include "saving/png_writer.h"
#include "saving/save_format.h"

namespace web {

std::string savePagePng(const std::string& folder) {
    const std::string& name = editorPage.file.fileName;
    const std::string path = folder + "/" + (name.empty() ? std::string("PICTURE") : name) + ".PNG";
    // A save dialog may be open, waiting for its file name: its file is put back.
    const int dialogHandle = std::exchange(saveHandle, platform::dos::create(path));
    const bool dialogFailed = std::exchange(writeFailed, saveHandle < 0);
    if (!writeFailed) {
        writePng(canvasWidth, std::max(editorPage.lastUsedLine(), 1), {false, editorState.iceColors != 0});
        if (!platform::dos::close(saveHandle)) writeFailed = true;
    }
    const bool failed = writeFailed;
    saveHandle = dialogHandle;
    writeFailed = dialogFailed;
    if (failed) {
        platform::dos::remove(path);
        return {};
    }
    return path;
}

}  // namespace web
