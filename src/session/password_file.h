#pragma once
#include <string>

// A session password from a file (never from the command line, where other
// users can read it): the file's first line without its line end, not
// empty, at most kMaxPasswordBytes. Empty on success, else why not.
std::string readPasswordFile(const std::string& path, std::string& password);
