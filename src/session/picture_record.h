#pragma once
#include <string>
#include <vector>
#include "session/messages.h"

// What a session server's picture file holds, kept beside it in FILE.session:
// the version of the server's run it was saved at, the older runs' versions
// that version holds whole, and a digest of the file's bytes. A server that
// starts again after a crash takes the versions only while the digest still
// matches (the file written and its record not yet, or the file changed by
// hand: none), so artists who know a newer version give back what the file
// lacks.
namespace session {

struct PictureRecord {
    Version version;
    std::vector<Version> holds;  // newest first, at most kMaxHeldVersions
    std::string digest;          // of the file's bytes; "none" for no file
    bool operator==(const PictureRecord&) const = default;
};

// The record's path for a picture file.
std::string pictureRecordPath(const std::string& picturePath);
// A digest of the file's bytes (64-bit FNV-1a, in hexadecimal), "none"
// when there is no file; empty when it cannot be read.
std::string pictureFileDigest(const std::string& picturePath);

// The record beside the picture file; false when there is none or it is
// not one this program wrote.
bool readPictureRecord(const std::string& picturePath, PictureRecord& record);
// Writes it through the synced replacement. Empty on success, else why not.
std::string writePictureRecord(const std::string& picturePath, const PictureRecord& record);

}  // namespace session
