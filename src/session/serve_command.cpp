/*
 * Parses the session server's command line into server options and starts the server, ending the
 * program in every case. isOption decides what is an option and what is a picture file.
 * runServeCommand walks the parameters once, collecting the file names, option values and the
 * names of the password files. Only after the loop does it read the passwords and check the
 * counts, so the options may come in any order. Any problem ends through badCommandLine, which
 * prints the reason and the syntax lines and exits with 3.
 */
#include "session/serve_command.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "program/reset_all.h"
#include "session/messages.h"
#include "session/password_file.h"
#include "session/session_server.h"

namespace {

// The exit code of badCommandLine, which the header promises for a bad command line.
constexpr int kBadCommandLine = 3;

[[noreturn]] void badCommandLine(const std::string& problem) {
    std::fprintf(stderr, "tessary: %s\n", problem.c_str());
    for (const std::string& line : serveSyntaxLines()) std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(kBadCommandLine);
}

// An option, not a file: "-X", or "/X" that is no absolute path. The
// options that take a path or an address are options whatever follows.
bool isOption(const std::string& parameter) {
    // A lone "-" or "/" is too short to be an option and is taken as a file name.
    if (parameter.size() < 2) return false;
    if (parameter[0] == '-') return true;
    if (parameter[0] != '/') return false;
    // The head runs from after the leading slash through the first colon. For "/Password:x" it is
    // "PASSWORD:". Without a colon it is the whole rest, so a bare "/PASSWORD" is not caught here
    // and depends on slashPath.
    const std::string head = upperCase(parameter.substr(1, parameter.find(':')));
    if (head == "PASSWORD:" || head == "OPERATOR:" || head == "LISTEN:" || head == "ORIGIN:") return true;
    return !slashPath(parameter);
}

double minutesValue(const std::string& option, const std::string& value) {
    char* end = nullptr;
    const double minutes = std::strtod(value.c_str(), &end);
    // strtod must consume the whole value. The test `!(minutes >= 0)` also rejects the NaN that
    // strtod accepts as "nan", because any comparison with NaN is false. Fractions pass: "2.5"
    // gives 2.5 minutes. The limit of 10080 is a week of minutes.
    if (value.empty() || *end != '\0' || !(minutes >= 0) || minutes > 10080)
        badCommandLine(option + " takes minutes, 0 to 10080");
    return minutes;
}

// The password file's first line, without its line end.
std::string readPassword(const std::string& path) {
    std::string password;
    // readPasswordFile reports failure as a non-empty reason, which becomes the command-line
    // problem.
    if (std::string why = readPasswordFile(path, password); !why.empty()) badCommandLine(why);
    return password;
}

}  // namespace

bool isServeCommandLine(const std::vector<std::string>& parameters) {
    // Files are skipped, so only an option spelled "SERVE" or "SERVE:..." in any case counts,
    // wherever it stands.
    for (const std::string& parameter : parameters) {
        if (!isOption(parameter)) continue;
        const std::string name = upperCase(parameter.substr(1));
        if (name == "SERVE" || name.starts_with("SERVE:")) return true;
    }
    return false;
}

const std::vector<std::string>& serveSyntaxLines() {
    static const std::vector<std::string> lines = {
        "Syntax TESSARY.EXE /SERVE[:PORT] [/LISTEN:ADDRESS /PASSWORD:FILE] [/OPERATOR:FILE] [/SAVE:MIN]",
        "                   [/BACKUP:MIN] [/KEEP:N] [/ORIGIN:URL]... FILE...",
        " /SERVE:PORT ....... Serve the files to artists drawing together (port 7437)",
        " /LISTEN:ADDRESS ... Listen there, not on 127.0.0.1 (needs /PASSWORD)",
        " /PASSWORD:FILE .... The session password: the first line of FILE",
        " /OPERATOR:FILE .... The hosts' password (kick, ban, read-only): FILE's first line",
        " /SAVE:MIN ......... Save every MIN minutes (5; 0 after every change)",
        " /BACKUP:MIN ....... Back up every MIN minutes (60; 0 after every save)",
        " /KEEP:N ........... Keep the last N backups of each picture (24)",
        " /ORIGIN:URL ....... Let pages from URL join in a browser (besides localhost)",
    };
    return lines;
}

void runServeCommand(const std::vector<std::string>& parameters) {
    platform::dos::takeNamesAsGiven(true);
    session::ServerOptions options;
    std::string passwordFile, operatorFile;
    for (const std::string& parameter : parameters) {
        if (!isOption(parameter)) {
            options.files.push_back(parameter);
            continue;
        }
        // The name is the whole rest uppercased, value included, so only the prefix tests below
        // are meaningful. The value itself is cut from the original parameter and keeps its case.
        const std::string name = upperCase(parameter.substr(1));
        const std::size_t colon = parameter.find(':');
        const std::string value = colon == std::string::npos ? std::string() : parameter.substr(colon + 1);
        // A bare /SERVE keeps the default port in options.
        if (name == "SERVE") continue;
        if (name.starts_with("SERVE:")) {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            // Port 0 passes this check.
            if (value.empty() || *end != '\0' || port < 0 || port > 65535) badCommandLine("a port is 0 to 65535");
            options.port = static_cast<unsigned short>(port);
        } else if (name.starts_with("LISTEN:") && !value.empty()) {
            options.address = value;
        } else if (name.starts_with("PASSWORD:") && !value.empty()) {
            passwordFile = value;
        } else if (name.starts_with("OPERATOR:") && !value.empty()) {
            operatorFile = value;
        } else if (name.starts_with("ORIGIN:")) {
            std::string origin = value;
            while (origin.ends_with('/')) origin.pop_back();
            // The origin is accepted only if originAllowed matches it against a list holding just
            // itself.
            if (!session::originAllowed(origin, {origin})) badCommandLine("/ORIGIN takes SCHEME://HOST[:PORT]");
            options.origins.push_back(origin);
        } else if (name.starts_with("SAVE:")) {
            options.saveMinutes = minutesValue("/SAVE", value);
        } else if (name.starts_with("BACKUP:")) {
            options.backupMinutes = minutesValue("/BACKUP", value);
        } else if (name.starts_with("KEEP:")) {
            char* end = nullptr;
            const long keep = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || keep < 1 || keep > 10000) badCommandLine("/KEEP takes 1 to 10000");
            options.keepBackups = static_cast<int>(keep);
        } else {
            badCommandLine("unknown option " + parameter);
        }
    }
    if (options.files.empty()) badCommandLine("no picture to serve");
    if (options.files.size() > session::kMaxPictures) badCommandLine("at most 64 pictures in one session");
    // The files are read only once all options are known. A later /PASSWORD therefore replaces an
    // earlier one without reading it.
    if (!passwordFile.empty()) options.password = readPassword(passwordFile);
    if (!operatorFile.empty()) options.operatorPassword = readPassword(operatorFile);
    // The check applies only when an operator password was given. An operator password equal to
    // the session password is refused.
    if (!options.operatorPassword.empty() && options.operatorPassword == options.password)
        badCommandLine("the operator password must differ from the session password");
    startWithoutDisplay();
    // A server whose output nobody reads any more (its `| tee` stopped with
    // it by Ctrl+C) serves on and saves at its end rather than dying.
    std::signal(SIGPIPE, SIG_IGN);
    platform::heap::reset(std::size_t{1} << 30);
    // Any screen width other than exactly 160 columns gives blank pictures of 80 columns.
    options.blankWidth = settings.screenColumns == 160 ? 160 : 80;
    options.blankLines = kBlankPictureLines;
    // The value returned by serve becomes the process exit code.
    std::exit(session::serve(options));
}
