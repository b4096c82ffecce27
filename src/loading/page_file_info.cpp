#include "loading/page_file_info.h"
#include "loading/sauce.h"

thread_local StoredFont pageXbinFont[kMaxPages + 1];

void resetPageXbinFonts() {
    for (StoredFont& font : pageXbinFont) font = StoredFont{};
}

PageFileInfo pageFileInfo(int page) {
    return {pageFileName[page], pageCutPicture[page], pageSauce[page], pageAddSauce[page], pageDataSize[page],
            pageXbinFont[page]};
}

void setPageFileInfo(int page, const PageFileInfo& info) {
    pageFileName[page] = info.fileName;
    pageCutPicture[page] = info.cut;
    pageSauce[page] = info.sauce;
    pageAddSauce[page] = info.addSauce;
    pageDataSize[page] = info.dataSize;
    pageXbinFont[page] = info.xbinFont;
}

PageFileInfo blankPageFileInfo(bool addSauce) {
    PageFileInfo info;
    defaultSauce(info.sauce);
    info.addSauce = addSauce;
    return info;
}
