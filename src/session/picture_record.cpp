/*
 * Keeps a record beside a picture file naming the versions its bytes hold, and fingerprints those
 * bytes so a stale record can be told apart. The text writePictureRecord produces is the format
 * readPictureRecord accepts. A caller compares the digest read back with pictureFileDigest of the
 * file as it now is.
 */
#include "session/picture_record.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include "platform/file_replace.h"

namespace session {

namespace {

constexpr char kHeading[] = "tessary session picture";

}  // namespace

std::string pictureRecordPath(const std::string& picturePath) { return picturePath + ".session"; }

std::string pictureFileDigest(const std::string& picturePath) {
    struct stat status {};
    // Only a missing file gives "none". Any other stat failure answers empty, so it cannot be
    // mistaken for a digest.
    if (::stat(picturePath.c_str(), &status) != 0) return errno == ENOENT ? "none" : "";
    std::ifstream in(picturePath, std::ios::binary);
    if (!in) return "";
    std::uint64_t hash = 0xcbf29ce484222325ull;
    char buffer[65536];
    // A short last chunk makes read() false but leaves gcount() above zero, so those bytes are
    // still hashed before the eof break.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 0x100000001b3ull;
        }
        if (in.eof()) break;
    }
    if (in.bad()) return "";
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool readPictureRecord(const std::string& picturePath, PictureRecord& record) {
    std::ifstream in(pictureRecordPath(picturePath));
    std::string line;
    // A file without this exact heading line is not taken as a record.
    if (!std::getline(in, line) || line != kHeading) return false;
    // Fields go into a local record, so record is left untouched whenever reading fails.
    PictureRecord read;
    std::string word;
    bool versionSeen = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Blank lines are skipped, and words past a line's expected fields are ignored.
        if (!(fields >> word)) continue;
        Version version;
        if (word == "run" || word == "holds") {
            std::string changes;
            if (!(fields >> version.run)) return false;
            if (word == "run" && !(fields >> changes && changes == "changes")) return false;
            // A run is never 0, so a line naming run 0 rejects the whole file.
            if (!(fields >> version.sequence) || version.run == 0) return false;
            if (word == "run") {
                read.version = version;
                versionSeen = true;
            } else if (read.holds.size() < kMaxHeldVersions) {
                read.holds.push_back(version);
            }
        } else if (word == "file") {
            if (!(fields >> read.digest)) return false;
        } else {
            return false;
        }
    }
    if (!versionSeen || read.digest.empty()) return false;
    record = std::move(read);
    return true;
}

std::string writePictureRecord(const std::string& picturePath, const PictureRecord& record) {
    std::ostringstream out;
    // The lines match what readPictureRecord expects: the heading, "run R changes S", "holds R S"
    // for each held version, then "file DIGEST".
    out << kHeading << "\nrun " << record.version.run << " changes " << record.version.sequence << "\n";
    for (const Version& held : record.holds) out << "holds " << held.run << " " << held.sequence << "\n";
    out << "file " << record.digest << "\n";
    const std::string text = out.str();
    const auto result = platform::file_replace::replaceWith(
        pictureRecordPath(picturePath), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 0644);
    // Any result other than Replaced is answered with errno's text.
    return result == platform::file_replace::Result::Replaced ? std::string() : std::strerror(errno);
}

}  // namespace session
