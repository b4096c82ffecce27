/*
 * Parses and carries out chat slash commands. run splits a line into a lower-cased command name
 * and a trimmed argument, answers /who for anyone, and turns away unknown commands and non-hosts.
 * Otherwise it changes the ban table or the read-only flag held by the object. Results come back
 * as an Outcome (replies, a member to put out, a log line, a notice, a picture to add) for the
 * caller to act on. Helpers cut UTF-8 text without splitting a character and pack words into lines
 * of at most 72 bytes.
 */
#include "session/host_commands.h"
#include <algorithm>

namespace session {
namespace {

constexpr std::size_t kLineWidth = 72;  // a reply line fits the chat row

// Only ASCII letters are lowered; other bytes, including UTF-8 sequences, stay as they are.
std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

// Handles match regardless of ASCII case, and the first match wins.
const SessionMember* memberByHandle(const std::vector<SessionMember>& members, const std::string& handle) {
    const auto found = std::find_if(members.begin(), members.end(), [&](const SessionMember& member) {
        return lowerCase(member.handle) == lowerCase(handle);
    });
    return found == members.end() ? nullptr : &*found;
}

}  // namespace

// Steps back over continuation bytes (10xxxxxx). Example: "aé" (61 C3 A9) cut to 2 bytes finds A9
// at index 2, backs up to 1 and returns "a".
std::string cutText(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// The first word always joins head. A later word that would push the line past width starts a new
// line, and the previous line gets a trailing comma; a single word longer than width stays whole.
std::vector<std::string> packedLines(const std::string& head, const std::vector<std::string>& words, std::size_t width) {
    std::vector<std::string> lines{head};
    bool first = true;
    for (const std::string& word : words) {
        std::string& line = lines.back();
        const std::string separator = first ? "" : ", ";
        if (!first && line.size() + separator.size() + word.size() > width) {
            lines.back() += ",";
            lines.push_back(word);
        } else {
            line += separator + word;
        }
        first = false;
    }
    return lines;
}

std::string pictureNameProblem(const std::string& name) {
    if (name.empty()) return "/add takes a file name";
    if (name.size() > 100) return "/add takes a file name of at most 100 characters";
    if (name.find_first_of("/\\") != std::string::npos || name == "..")
        return "/add takes a file in the server's folder, without a folder in its name";
    if (name.starts_with('.')) return "/add takes no hidden file";
    for (const char c : name)
        if (c < ' ' || c > '~') return "/add takes a file name of printable ASCII";
    return {};
}

HostCommands::Outcome HostCommands::who(const SessionMember& sender, const std::vector<SessionMember>& members) const {
    std::vector<std::string> words;
    for (const SessionMember& member : members) {
        std::string word = member.handle;
        // A host sees every member's address and host mark; others see only who is a host.
        if (sender.host) word += " (" + std::string(member.host ? "host, " : "") + member.address + ")";
        else if (member.host) word += " (host)";
        words.push_back(word);
    }
    Outcome outcome;
    outcome.replies = packedLines(std::to_string(members.size()) + " in: ", words, kLineWidth);
    return outcome;
}

HostCommands::Outcome HostCommands::run(const std::string& line, const SessionMember& sender,
                                        const std::vector<SessionMember>& members) {
    const std::size_t space = line.find(' ');
    const std::string name = lowerCase(line.substr(0, space));
    std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    // An all-space argument becomes empty: the first erase removes everything, and npos + 1 wraps
    // to 0 for the second.
    argument.erase(0, argument.find_first_not_of(' '));
    argument.erase(argument.find_last_not_of(' ') + 1);

    Outcome outcome;
    // Each call adds one reply and returns a copy of the outcome, so error paths end in a single
    // statement.
    const auto reply = [&outcome](const std::string& text) {
        outcome.replies.push_back(text);
        return outcome;
    };
    if (name == "/who") return who(sender, members);
    const bool known = name == "/kick" || name == "/ban" || name == "/unban" || name == "/bans" ||
                       name == "/readonly" || name == "/add";
    // The echoed name is cut to 40 bytes so the reply stays short.
    if (!known)
        return reply("no such command: " + cutText(name, 40) + " (/who; a host's /kick /ban /unban /bans /readonly /add)");
    if (!sender.host) return reply("only a host can " + name + " (hosts know the operator password)");

    if (name == "/kick" || name == "/ban") {
        if (argument.empty()) return reply(name + " takes a handle");
        const SessionMember* target = memberByHandle(members, argument);
        if (!target) return reply("nobody called " + cutText(argument, 40) + " is in");
        // Self is detected by client, not by handle.
        if (target->client == sender.client) return reply("you cannot " + name.substr(1) + " yourself");
        if (target->host) return reply(target->handle + " is a host");
        const bool ban = name == "/ban";
        // Bans are keyed by address; the handle is kept for /bans and for /unban by handle, and a
        // second ban on the same address replaces it.
        if (ban) bans_[target->address] = target->handle;
        outcome.putOut = target->client;
        outcome.putOutWhy = ban ? "banned from the session by " + sender.handle : "put out of the session by " + sender.handle;
        outcome.logLine = sender.handle + (ban ? " banned " : " kicked ") + target->handle +
                          (ban ? " (address " + target->address + ")" : "");
        outcome.notice = sender.handle + (ban ? " banned " : " kicked ") + target->handle;
        return outcome;
    }
    if (name == "/unban") {
        if (argument.empty()) return reply("/unban takes an address or a handle");
        // An exact address match is tried first, then a handle match regardless of ASCII case.
        auto found = bans_.find(argument);
        if (found == bans_.end())
            found = std::find_if(bans_.begin(), bans_.end(),
                                 [&](const auto& entry) { return lowerCase(entry.second) == lowerCase(argument); });
        if (found == bans_.end()) return reply(cutText(argument, 60) + " is not banned");
        // Log line and reply are built before erase, because found is invalid after it.
        outcome.logLine = sender.handle + " unbanned " + found->first + " (" + found->second + ")";
        outcome.replies.push_back("unbanned " + found->first + " (" + found->second + ")");
        bans_.erase(found);
        return outcome;
    }
    if (name == "/add") {
        if (std::string why = pictureNameProblem(argument); !why.empty()) return reply(why);
        outcome.pictureToAdd = argument;
        return outcome;
    }
    if (name == "/bans") {
        if (bans_.empty()) return reply("no address is banned");
        std::vector<std::string> words;
        for (const auto& [address, handle] : bans_) words.push_back(address + " (" + handle + ")");
        outcome.replies = packedLines("banned: ", words, kLineWidth);
        return outcome;
    }
    // /readonly
    const std::string value = lowerCase(argument);
    if (value != "on" && value != "off") return reply(std::string("/readonly takes on or off (it is ") +
                                                      (readOnly_ ? "on" : "off") + ")");
    // Repeating the current value still logs and announces it.
    readOnly_ = value == "on";
    outcome.logLine = sender.handle + " turned read-only " + value;
    outcome.notice = readOnly_ ? sender.handle + " made the session read-only: only hosts draw"
                               : sender.handle + " let everyone draw again";
    return outcome;
}

}  // namespace session
