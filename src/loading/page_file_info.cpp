/*
 * Builds the file state of a page that holds no file, with a default record naming the settings'
 * author and group. It copies that one value onto the current page and every page record.
 */
#include "loading/page_file_info.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "loading/sauce.h"

PageFileInfo blankPageFileInfo(bool addSauce, PictureSize picture) {
    PageFileInfo info;
    defaultSauce(info.sauce);
    info.addSauce = addSauce;
    info.picture = picture;
    return info;
}

void resetPageFiles() {
    const PageFileInfo blank = blankPageFileInfo(settings.addSauceByDefault != 0, editorPage.blankPicture());
    editorPage.file = blank;
    for (PageRecord& record : pageRecords) record.file = blank;
}
