#include "session/session_client.h"
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace session {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct SessionClient::Transport {
    explicit Transport(SessionClient& owner) : owner(owner), ws(io) {}

    void read() {
        ws.async_read(in, [this](beast::error_code error, std::size_t) {
            if (error) return closed(error.message());
            const auto data = in.cdata();
            std::vector<Message> messages;
            const std::string why =
                decodeFrame({static_cast<const std::uint8_t*>(data.data()), data.size()}, messages);
            in.consume(in.size());
            if (!why.empty()) return closed("the server sent a malformed frame: " + why);
            for (Message& message : messages) {
                if (const auto* error = std::get_if<Error>(&message)) owner.closeReason_ = error->text;
                received.push_back(std::move(message));
            }
            read();
        });
    }

    void flush() {
        if (!open || !writing.empty() || pending.empty()) return;
        writing.swap(pending);
        pendingMessages = 0;
        ws.async_write(asio::buffer(writing), [this](beast::error_code error, std::size_t) {
            writing.clear();
            if (error) return closed(error.message());
            flush();
        });
    }

    void closed(const std::string& why) {
        if (owner.closeReason_.empty()) owner.closeReason_ = why;
        open = false;
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    SessionClient& owner;
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer in;
    std::deque<Message> received;
    std::string pending, writing;
    std::size_t pendingMessages = 0;
    bool open = false;
};

SessionClient::SessionClient() : transport_(std::make_unique<Transport>(*this)) {}
SessionClient::~SessionClient() = default;

std::string SessionClient::connect(const std::string& host, unsigned short port, const std::string& handle,
                                   const std::string& password) {
    Transport& t = *transport_;
    beast::error_code error;
    tcp::resolver resolver(t.io);
    const auto endpoints = resolver.resolve(host, std::to_string(port), error);
    if (!error) beast::get_lowest_layer(t.ws).connect(endpoints, error);
    if (!error) {
        t.ws.read_message_max(kMaxFrameBytes);
        t.ws.binary(true);
        t.ws.handshake(host + ":" + std::to_string(port), "/", error);
    }
    if (error) return "cannot reach " + host + ":" + std::to_string(port) + ": " + error.message();
    t.open = true;
    t.read();
    send(Hello{kProtocolVersion, handle, password});
    for (;;) {
        std::optional<Message> message = receive();
        if (!message) return closeReason_.empty() ? "the server closed the connection" : closeReason_;
        if (auto* welcome = std::get_if<Welcome>(&*message)) {
            welcome_ = *welcome;
            return {};
        }
    }
}

void SessionClient::send(const Message& message) {
    Transport& t = *transport_;
    // What waits while a frame is on its way goes out as the next frame:
    // it is held within the frame's limits by waiting for the one under way.
    constexpr std::size_t kRoomForOne = kMaxRectangleCells * sizeof(Cell) + 64;
    if (t.pendingMessages + 1 >= kMaxMessagesPerFrame || t.pending.size() + kRoomForOne > kMaxFrameBytes) {
        while (t.open && !t.writing.empty()) {
            t.io.restart();
            t.io.run_one();
        }
    }
    encode(message, t.pending);
    ++t.pendingMessages;
    t.flush();
    t.io.poll();
}

void SessionClient::sendFrame(const std::string& bytes) {
    transport_->pending += bytes;
    transport_->flush();
    transport_->io.poll();
}

std::optional<Message> SessionClient::receive() {
    Transport& t = *transport_;
    while (t.received.empty() && t.open) {
        t.io.restart();
        t.io.run_one();
    }
    if (t.received.empty()) return std::nullopt;
    Message message = std::move(t.received.front());
    t.received.pop_front();
    return message;
}

std::vector<Message> SessionClient::poll() {
    Transport& t = *transport_;
    t.io.restart();
    t.io.poll();
    std::vector<Message> messages(std::make_move_iterator(t.received.begin()), std::make_move_iterator(t.received.end()));
    t.received.clear();
    return messages;
}

bool SessionClient::connected() const { return transport_->open; }

void SessionClient::close() {
    Transport& t = *transport_;
    if (!t.open) return;
    beast::error_code ignored;
    t.ws.close(websocket::close_code::normal, ignored);
    t.closed("closed");
}

}  // namespace session
