#include "loading/page_file_info.h"
#include "loading/sauce.h"

PageFileInfo pageFileInfo(int page) {
    return {pageFileName[page], pageCutPicture[page], pageSauce[page], pageAddSauce[page], pageDataSize[page]};
}

void setPageFileInfo(int page, const PageFileInfo& info) {
    pageFileName[page] = info.fileName;
    pageCutPicture[page] = info.cut;
    pageSauce[page] = info.sauce;
    pageAddSauce[page] = info.addSauce;
    pageDataSize[page] = info.dataSize;
}

PageFileInfo blankPageFileInfo(bool addSauce) {
    PageFileInfo info;
    defaultSauce(info.sauce);
    info.addSauce = addSauce;
    return info;
}
