#pragma once
#include "core/page_file.h"

// A page that holds no file: no name, the default record.
PageFileInfo blankPageFileInfo(bool addSauce);

// Every page's file, the current one's and those of the pages in the page
// store: blank, "add sauce" from the settings.
void resetPageFiles();
