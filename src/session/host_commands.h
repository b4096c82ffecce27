#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The hosts of a drawing session and what they may do from the chat line: a
// host is an artist who gave the operator password in Hello. A chat line
// that starts with '/' is a command, answered to its sender alone:
//   /who                       the artists in (a host sees their addresses)
//   /kick HANDLE               puts the artist out
//   /ban HANDLE                puts the artist out; nobody else from that
//                              address joins while the server runs (hosts do)
//   /unban ADDRESS|HANDLE      lets the address in again
//   /bans                      the banned addresses
//   /readonly on|off           while on, only hosts' changes are taken
//   /add NAME                  serves one more picture: the file NAME in the
//                              server's folder, a blank one when none is there
// The commands but /who are a host's; anyone else is told so.
namespace session {

// An artist in the session as the commands see it.
struct SessionMember {
    std::uint16_t client = 0;
    std::string handle;
    std::string address;
    bool host = false;
};

class HostCommands {
public:
    // What a command comes to: lines for its sender, a line for everyone,
    // the server log's line, and the artist to put out (with why).
    struct Outcome {
        std::vector<std::string> replies;
        std::string notice;
        std::string logLine;
        std::optional<std::uint16_t> putOut;
        std::string putOutWhy;
        std::string pictureToAdd;  // the server checks and answers it
    };

    // True for a chat line that is a command (starts with '/').
    static bool isCommand(const std::string& line) { return line.starts_with('/'); }

    Outcome run(const std::string& line, const SessionMember& sender, const std::vector<SessionMember>& members);

    bool banned(const std::string& address) const { return bans_.count(address) != 0; }
    bool readOnly() const { return readOnly_; }

private:
    Outcome who(const SessionMember& sender, const std::vector<SessionMember>& members) const;

    std::map<std::string, std::string> bans_;  // address -> the handle banned with it
    bool readOnly_ = false;
};

// Why NAME may not be added as a picture (empty: it may): a file name in
// the server's own folder only, printable ASCII, no folder in it ('/',
// '\\', "..") and no hidden file.
std::string pictureNameProblem(const std::string& name);

// At most bytes of text, cut where a UTF-8 character begins (a chat line
// the server says must stay whole UTF-8).
std::string cutText(const std::string& text, std::size_t bytes);

// Words joined with ", " into lines of at most width bytes (a word longer
// than that on a line of its own), the first line starting with head.
std::vector<std::string> packedLines(const std::string& head, const std::vector<std::string>& words, std::size_t width);

}  // namespace session
