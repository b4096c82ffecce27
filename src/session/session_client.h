#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "session/messages.h"

// A client of a session server over a WebSocket: connects and greets, sends
// messages and receives the server's in its order. Once connected, a network
// thread of its own reads and writes: it keeps reading whatever the owner is
// busy with, and hands what arrives over through a queue (receive waits for
// it, poll does not). The network thread touches nothing but the client; it
// tells of arrivals through the arrival signal, which must be safe to call
// from any thread (it wakes the owner's wait).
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
    // A host gives the operator password too.
    std::string connect(const std::string& host, unsigned short port, const std::string& handle,
                        const std::string& password = {}, const std::string& operatorPassword = {});
    const Welcome& welcome() const { return welcome_; }

    // Called on the network thread after messages arrived or the connection
    // closed (empty: none).
    void setArrivalSignal(std::function<void()> signal);

    // Queues a message; it goes out, with any others queued meanwhile, in one
    // frame as soon as the connection takes it. Any thread may send.
    void send(const Message& message);
    // Sends bytes as one binary frame as they are (for tests of a server's defences).
    void sendFrame(const std::string& bytes);

    // The next message from the server, waiting for it; nothing once the
    // connection is closed (why in closeReason).
    std::optional<Message> receive();
    // The same, waiting no longer than until deadline (nothing then).
    std::optional<Message> receive(std::chrono::steady_clock::time_point deadline);
    // The messages that have arrived, without waiting.
    std::vector<Message> poll();

    bool connected() const;
    std::string closeReason() const;
    // Sends what is queued, closes the connection and waits (briefly) for the
    // server to agree.
    void close();

private:
    // Once connected: sends Hello and waits for Welcome (the same whichever
    // transport carries it, session/client_greeting.cpp).
    std::string greet(const std::string& handle, const std::string& password, const std::string& operatorPassword);

    struct Transport;
    std::unique_ptr<Transport> transport_;
    Welcome welcome_;
};

}  // namespace session
