#include "loading/page_file_info.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "loading/sauce.h"

PageFileInfo blankPageFileInfo(bool addSauce) {
    PageFileInfo info;
    defaultSauce(info.sauce);
    info.addSauce = addSauce;
    return info;
}

void resetPageFiles() {
    const PageFileInfo blank = blankPageFileInfo(settings.addSauceByDefault != 0);
    editorPage.file = blank;
    for (PageRecord& record : pageRecords) record.file = blank;
}
