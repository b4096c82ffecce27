// The session client in the browser page: the browser's own WebSocket, as
// emscripten hands it over. The page has one thread: the browser calls the
// socket's handlers between the program's steps (while it waits, which
// yields to the browser), so nothing here is shared across threads. Changes
// sent are gathered into frames and go out at the next receive or poll.
#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <deque>

#include "session/session_client.h"
#include "web/web_wording.h"

namespace session {

namespace {

// How long a wait yields to the browser before it looks again.
constexpr int kWaitSliceMs = 5;
// How long connect waits for the socket to open, close for the server to agree.
constexpr auto kOpenWait = std::chrono::seconds(15);
// Once this wait ends, close treats the link as closed whether or not the server agreed.
constexpr auto kCloseWait = std::chrono::seconds(2);

}  // namespace

// The state shared by the socket's handlers and the client's calls. Each handler gets this object
// as its user data and only sets flags, queues arrivals and records a reason; connect, receive and
// close read that state after yielding to the browser. It lives as long as the client, through
// transport_.
struct SessionClient::Transport {
    ~Transport() { release(); }

    // Closes the socket (deleting it only forgets it) and lets it go.
    void release() {
        // Zero means no socket; connect treats any handle of zero or below from
        // emscripten_websocket_new as a failure.
        if (socket > 0) {
            emscripten_websocket_close(socket, 1000, "");
            emscripten_websocket_delete(socket);
        }
        // With socket 0 and open false, a second release, or the destructor after close, does
        // nothing.
        socket = 0;
        open = false;
    }

    // Only the first reason is kept, so an Error message's text or an earlier failure stays the
    // reason when the close event follows. The arrival signal wakes whoever waits, so it sees that
    // the link is down.
    void closed(const std::string& why) {
        if (closeReason.empty()) closeReason = why;
        open = false;
        if (arrivalSignal) arrivalSignal();
    }

    // Sends the gathered frames in order; once a send fails, open is false and the rest are
    // dropped unsent. The queue is emptied either way, so no frame goes twice.
    void flush() {
        for (std::string& frame : outgoing)
            if (open && emscripten_websocket_send_binary(socket, frame.data(), static_cast<std::uint32_t>(frame.size())) !=
                            EMSCRIPTEN_RESULT_SUCCESS)
                closed("the connection broke");
        outgoing.clear();
    }

    // A new frame starts when none is gathered yet, the last one was sealed, this one is sealed,
    // the last already holds kMaxMessagesPerFrame messages, or these bytes would take it past
    // kMaxFrameBytes. So a sendFrame always travels alone, and a single message larger than the
    // limit still gets a frame of its own.
    void queue(const std::string& bytes, bool seal) {
        if (outgoing.empty() || sealedLast || seal || outgoingMessages + 1 > kMaxMessagesPerFrame ||
            outgoing.back().size() + bytes.size() > kMaxFrameBytes) {
            outgoing.emplace_back();
            outgoingMessages = 0;
        }
        outgoing.back() += bytes;
        ++outgoingMessages;
        sealedLast = seal;
    }

    // Ends connect's wait with open set.
    static EM_BOOL opened(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        static_cast<Transport*>(self)->open = true;
        static_cast<Transport*>(self)->opening = false;
        return EM_TRUE;
    }

    static EM_BOOL message(int, const EmscriptenWebSocketMessageEvent* event, void* self) {
        Transport& t = *static_cast<Transport*>(self);
        // Frames that arrive after the link is marked down are ignored.
        if (!t.open) return EM_TRUE;
        if (event->isText) {
            t.closed("the server sent a text frame");
            return EM_TRUE;
        }
        std::vector<Message> messages;
        if (std::string why = decodeFrame({event->data, event->numBytes}, messages); !why.empty()) {
            t.closed("the server sent a malformed frame: " + why);
            return EM_TRUE;
        }
        // Every decoded message is queued, an Error too, whose text becomes the close reason when
        // none is set; the server's close that follows then does not replace it.
        for (Message& one : messages) {
            if (const auto* error = std::get_if<Error>(&one); error && t.closeReason.empty()) t.closeReason = error->text;
            t.received.push_back(std::move(one));
        }
        if (t.arrivalSignal) t.arrivalSignal();
        return EM_TRUE;
    }

    // A failure while opening ends connect's wait with open still false.
    static EM_BOOL failed(int, const EmscriptenWebSocketErrorEvent*, void* self) {
        Transport& t = *static_cast<Transport*>(self);
        t.opening = false;
        t.closed("the connection failed");
        return EM_TRUE;
    }

    static EM_BOOL ended(int, const EmscriptenWebSocketCloseEvent* event, void* self) {
        Transport& t = *static_cast<Transport*>(self);
        t.opening = false;
        // A browser tells a refused or unreachable server apart from nothing.
        t.closed(web::connectionEndedText(event->code));
        return EM_TRUE;
    }

    // Yields to the browser until ready answers true or the deadline passed.
    template <typename Ready>
    static void waitUntil(Ready ready, std::chrono::steady_clock::time_point deadline) {
        while (!ready() && std::chrono::steady_clock::now() < deadline) emscripten_sleep(kWaitSliceMs);
    }

    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    // opening: connect is still waiting for the socket; open: it opened and has not ended. Only
    // the handlers, closed and release change them.
    bool opening = false, open = false;
    // Messages decoded but not yet taken by receive or poll.
    std::deque<Message> received;
    std::deque<std::string> outgoing;
    // Messages in the last frame of outgoing; sealedLast tells whether that frame takes no more.
    std::size_t outgoingMessages = 0;
    bool sealedLast = false;
    std::string closeReason;
    // Called from a handler on each arrival and on each end of the link.
    std::function<void()> arrivalSignal;
};

SessionClient::SessionClient() : transport_(std::make_unique<Transport>()) {}
SessionClient::~SessionClient() = default;

std::string SessionClient::connect(const std::string& host, unsigned short port, const std::string& handle,
                                   const std::string& password, const std::string& operatorPassword) {
    Transport& t = *transport_;
    const std::string where = host + ":" + std::to_string(port);
    const std::string url =
        "ws://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.createOnMainThread = EM_TRUE;
    t.socket = emscripten_websocket_new(&attributes);
    if (t.socket <= 0) return "cannot reach " + where + ": the browser has no WebSocket";
    emscripten_websocket_set_onopen_callback(t.socket, &t, Transport::opened);
    emscripten_websocket_set_onmessage_callback(t.socket, &t, Transport::message);
    emscripten_websocket_set_onerror_callback(t.socket, &t, Transport::failed);
    emscripten_websocket_set_onclose_callback(t.socket, &t, Transport::ended);
    t.opening = true;
    // A timeout leaves open false too: the wait ends at the deadline with opening still true.
    Transport::waitUntil([&] { return !t.opening; }, std::chrono::steady_clock::now() + kOpenWait);
    if (!t.open) {
        // Any reason a handler left is cleared, so a later connect on this client starts without
        // it.
        t.release();
        t.closeReason.clear();
        return "cannot reach " + where;
    }
    return greet(handle, password, operatorPassword);
}

void SessionClient::setArrivalSignal(std::function<void()> signal) { transport_->arrivalSignal = std::move(signal); }

void SessionClient::send(const Message& message) { transport_->queue(encode(message), false); }

void SessionClient::sendFrame(const std::string& bytes) { transport_->queue(bytes, true); }

// Waits with no deadline, until a message comes or the link ends.
std::optional<Message> SessionClient::receive() { return receive(std::chrono::steady_clock::time_point::max()); }

std::optional<Message> SessionClient::receive(std::chrono::steady_clock::time_point deadline) {
    Transport& t = *transport_;
    // Gathered frames go out first, since the answer being waited for may depend on them. Messages
    // that came before a close are still handed out one at a time; nullopt means the deadline
    // passed or the link ended with none left.
    t.flush();
    Transport::waitUntil([&] { return !t.received.empty() || !t.open; }, deadline);
    if (t.received.empty()) return std::nullopt;
    Message message = std::move(t.received.front());
    t.received.pop_front();
    return message;
}

// Does not wait: it sends what is gathered and hands over whatever has already arrived, possibly
// nothing.
std::vector<Message> SessionClient::poll() {
    Transport& t = *transport_;
    t.flush();
    std::vector<Message> messages(std::make_move_iterator(t.received.begin()),
                                  std::make_move_iterator(t.received.end()));
    t.received.clear();
    return messages;
}

bool SessionClient::connected() const { return transport_->open; }

std::string SessionClient::closeReason() const { return transport_->closeReason; }

void SessionClient::close() {
    Transport& t = *transport_;
    // Does nothing when the link is already down. Otherwise it sends what is gathered, asks for a
    // normal close (1000) and waits up to kCloseWait for the close event; "closed" becomes the
    // reason only when none was set before.
    if (!t.open) return;
    t.flush();
    emscripten_websocket_close(t.socket, 1000, "");
    Transport::waitUntil([&] { return !t.open; }, std::chrono::steady_clock::now() + kCloseWait);
    t.closed("closed");
    t.release();
}

}  // namespace session
