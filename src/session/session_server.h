#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The session server: `tessary /SERVE[:PORT] FILE...` holds the pictures,
// orders every change and sends it to every client of the picture, and
// keeps the files and their backups. One thread runs it all.
namespace session {

inline constexpr unsigned short kDefaultPort = 7437;

struct ServerOptions {
    std::string address = "127.0.0.1";  // another address needs a password
    unsigned short port = kDefaultPort;  // 0: any free port (said on the first line)
    double saveMinutes = 5;              // 0: after every change
    double backupMinutes = 60;           // 0: after every save
    int keepBackups = 24;
    std::string password;                // empty: none
    std::string operatorPassword;        // a host's (empty: no hosts)
    // Web pages whose browser may connect ("https://example.org"), besides
    // those on the loopback address; a client that sends no Origin (no
    // browser) is never asked.
    std::vector<std::string> origins;
    std::vector<std::string> files;
    // The size of a picture whose file does not exist yet.
    int blankWidth = 80;
    int blankLines = 25;
    std::size_t maxClients = 256;
    // Connections from one address; loopback ones (artists through SSH
    // tunnels) only when limitLoopback.
    std::size_t maxPerAddress = 16;
    bool limitLoopback = false;
    // Deadlines, in seconds: the upgrade request and WebSocket handshake,
    // then Hello; a closing connection's last words.
    double handshakeSeconds = 10;
    double helloSeconds = 10;
    double closeSeconds = 5;
    // Lines about refusals and wrong passwords: at most one per interval
    // (the next says how many were not shown).
    double logSeconds = 10;
    // A wrong password makes its address wait passwordDelaySeconds before
    // the next try, doubling with each one in a row (at most 16 seconds);
    // passwordTries in a row pause the address for passwordPauseSeconds.
    double passwordDelaySeconds = 0.5;
    int passwordTries = 10;
    double passwordPauseSeconds = 300;
    std::size_t maxOutgoingBytes = 8u << 20;  // queued for one client before it is dropped
    double unitsPerSecond = 2000;        // flooding limit: a message or a KiB of a frame is a unit
    double burstUnits = 4000;
};

// Loads the pictures and serves them until SIGTERM or SIGINT, when every
// picture is saved. Prints one line per event on standard output, the first
// "listening on ADDRESS:PORT". Answers the exit code: 0 after a clean stop,
// 1 when a picture could not be loaded or the address not be listened on.
int serve(const ServerOptions& options);

// True when a browser showing a page of origin (an Origin header's value)
// may connect: a page on the loopback address, or one of allowed.
bool originAllowed(const std::string& origin, const std::vector<std::string>& allowed);

}  // namespace session
