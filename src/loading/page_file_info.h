#pragma once
#include "core/page_file.h"

// A page that holds no file: no name, the default record, a picture of the
// given size (a blank page's, core/document.h).
PageFileInfo blankPageFileInfo(bool addSauce, PictureSize picture);

// Every page's file, the current one's and those of the pages in the page
// store: blank, "add sauce" from the settings, the picture a blank page's
// (sized when the canvas is allocated, if it is not yet).
void resetPageFiles();
