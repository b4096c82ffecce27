#include "web/web_png_save.h"

#include <algorithm>

#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/editor_state.h"
#include "platform/dos.h"
#include "saving/png_writer.h"

namespace web {

std::string savePagePng(const std::string& folder) {
    // The page's own file name as a PNG's ("Ärger.ans": "Ärger.png").
    const std::string& name = editorPage.file.fileName;
    const std::string path = folder + "/" + (name.empty() ? std::string("PICTURE.PNG") : withExtension(name, "PNG"));
    // A save of its own: a save dialog may be open beside it, waiting for its file name.
    SaveContext save;
    save.handle = platform::dos::create(path);
    save.writeFailed = save.handle < 0;
    if (!save.writeFailed) {
        // The page's picture, as a conversion of its saved file draws it: its
        // size, and 8-dot cells where the page's SAUCE record asks for them.
        const PictureSize& picture = editorPage.file.picture;
        const int width = picture.width > 0 ? std::min<int>(picture.width, canvasWidth) : canvasWidth;
        const SauceRecord& record = editorPage.file.sauce;
        const bool eightDots = editorPage.file.addSauce && ((record.flags >> 1) & 3) == 1;
        writePng(save, width, std::max<int>(picture.height, 1), {eightDots, editorState.iceColors != 0});
        if (!platform::dos::close(save.handle)) save.writeFailed = true;
    }
    if (save.writeFailed) {
        platform::dos::remove(path);
        return {};
    }
    return path;
}

}  // namespace web
