#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "session/messages.h"

// A client of a session server over a WebSocket: connects and greets, sends
// messages and receives the server's in its order. Single-threaded: the
// owner's thread does the network work inside its calls (receive waits,
// poll does not), so the editor can poll once per frame.
namespace session {

class SessionClient {
public:
    SessionClient();
    ~SessionClient();
    SessionClient(const SessionClient&) = delete;
    SessionClient& operator=(const SessionClient&) = delete;

    // Connects, sends Hello and waits for Welcome (the picture list and the
    // others' Join messages come after it, through receive). Empty on
    // success, else why not (the server's Error text when it refused).
    std::string connect(const std::string& host, unsigned short port, const std::string& handle,
                        const std::string& password = {});
    const Welcome& welcome() const { return welcome_; }

    // Queues a message; it goes out, with any others queued meanwhile, in one
    // frame as soon as the connection takes it.
    void send(const Message& message);
    // Sends bytes as one binary frame as they are (for tests of a server's defences).
    void sendFrame(const std::string& bytes);

    // The next message from the server, waiting for it; nothing once the
    // connection is closed (why in closeReason).
    std::optional<Message> receive();
    // The messages that have arrived, without waiting.
    std::vector<Message> poll();

    bool connected() const;
    const std::string& closeReason() const { return closeReason_; }
    void close();

private:
    struct Transport;
    std::unique_ptr<Transport> transport_;
    Welcome welcome_;
    std::string closeReason_;
    friend struct Transport;
};

}  // namespace session
