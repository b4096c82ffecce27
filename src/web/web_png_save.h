#pragma once
#include <string>

// The page's "Save PNG": the current page as the editor shows it (9-dot
// cells, iCE colours as the editor has them, its palette and font), from
// the first line to the last one used, written as NAME.PNG into the
// pictures folder. Answers the file's path, empty when the write failed.
namespace web {

std::string savePagePng(const std::string& folder);

}  // namespace web
