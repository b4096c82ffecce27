/*
 * Reads the session password from a file's first line and checks it against the protocol's
 * password limit.
 */
#include "session/password_file.h"
#include <cerrno>
#include <cstring>
#include <fstream>
#include "session/messages.h"

std::string readPasswordFile(const std::string& path, std::string& password) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the password file " + path + ": " + std::strerror(errno);
    password.clear();
    std::getline(in, password);
    // Dropping a trailing carriage return makes a file with CRLF line ends give the same password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) return "the password file " + path + " starts with an empty line";
    if (password.size() > session::kMaxPasswordBytes) return "the session password is longer than 256 bytes";
    return {};
}
