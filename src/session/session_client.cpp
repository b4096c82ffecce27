/*
 * Implements the session client over a Boost.Beast WebSocket. Transport owns the io_context, the
 * stream, the network thread and the shared queues. connect resolves, connects and handshakes
 * synchronously on the caller's thread. start then hands the stream to a thread that keeps one
 * read pending and runs the io_context. Outgoing messages are merged under the mutex into frames
 * within the size and message limits, and flush writes them one at a time. Arrivals and closing
 * wake receive through the condition variable and the owner through the arrival signal.
 */
#include "session/session_client.h"
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace session {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// How long close waits for the server to answer the closing handshake.
constexpr auto kCloseWait = std::chrono::seconds(2);

// A frame on its way out: whole messages, within the frame's limits.
struct OutgoingFrame {
    // The encoded messages joined together, exactly as they go out in one binary frame.
    std::string bytes;
    // The number of messages in the frame, kept at or below kMaxMessagesPerFrame when merging.
    std::size_t messages = 0;
    bool sealed = false;  // takes no more messages (raw bytes for a test)
};

}  // namespace

// The connection and its thread. The WebSocket stream is touched only on the
// network thread once it runs (before that, by connect on the caller's); the
// queues both ways and the close reason are shared under the mutex.
struct SessionClient::Transport {
    // The stream is built on io, so all of its asynchronous work completes on the thread running
    // io.
    Transport() : ws(io) {}
    // Stopping joins the network thread before the members it uses are destroyed.
    ~Transport() { stop(); }

    void start() {
        // open is set before the thread exists, so an early read failure can only ever clear it.
        open = true;
        thread = std::thread([this] {
            // The first read is queued before run, and the work guard keeps run from returning
            // while no operation is pending.
            read();
            io.run();
        });
    }

    void stop() {
        // Dropping the guard and stopping makes run return even with a read still pending, so the
        // join finishes.
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }

    // Network thread from here on.
    void read() {
        // Each completion carries one whole WebSocket message, which is decoded as one frame of
        // session messages.
        ws.async_read(in, [this](beast::error_code error, std::size_t) {
            // After an error, no new read is started, and the thread only finishes the writes
            // still pending.
            if (error) return closed(error.message());
            const auto data = in.cdata();
            std::vector<Message> messages;
            const std::string why =
                decodeFrame({static_cast<const std::uint8_t*>(data.data()), data.size()}, messages);
            // The buffer is emptied whatever the decode found, so the next read starts clean.
            in.consume(in.size());
            if (!why.empty()) return closed("the server sent a malformed frame: " + why);
            {
                const std::lock_guard lock(mutex);
                for (Message& message : messages) {
                    // An Error from the server becomes the close reason, unless another reason
                    // came first. It still goes into the queue like any other message.
                    if (const auto* error = std::get_if<Error>(&message); error && closeReason.empty())
                        closeReason = error->text;
                    received.push_back(std::move(message));
                }
            }
            // Waiters are woken only after the messages are queued under the lock, so receive
            // finds them.
            arrived.notify_all();
            signal();
            read();
        });
    }

    void flush() {
        // At most one write is in flight. Nothing more is written once the closing handshake has
        // begun.
        if (!open || writingNow || closing) return;
        {
            const std::lock_guard lock(mutex);
            if (outgoing.empty()) {
                // The close starts only when the queue is empty, so everything sent before close()
                // goes out first.
                if (closeWanted) closeNow();
                return;
            }
            // The bytes move to writing because async_write keeps referring to the buffer until it
            // completes.
            writing = std::move(outgoing.front().bytes);
            outgoing.pop_front();
        }
        writingNow = true;
        ws.async_write(asio::buffer(writing), [this](beast::error_code error, std::size_t) {
            writingNow = false;
            writing.clear();
            if (error) return closed(error.message());
            // Each completed write pulls the next frame, until the queue runs dry.
            flush();
        });
    }

    void closeNow() {
        if (closing) return;
        closing = true;
        // Whatever the server answers, or fails to answer, the connection counts as closed.
        ws.async_close(websocket::close_code::normal, [this](beast::error_code) { closed("closed"); });
    }

    void closed(const std::string& why) {
        {
            const std::lock_guard lock(mutex);
            // The first reason recorded wins. Later calls, such as the one close() makes itself,
            // only repeat the socket close and the wake-up.
            if (closeReason.empty()) closeReason = why;
            open = false;
        }
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        arrived.notify_all();
        signal();
    }

    void signal() {
        // The callback is copied under the lock and called outside it. It can therefore call back
        // into the client, which takes the same mutex, without deadlocking.
        std::function<void()> wake;
        {
            const std::lock_guard lock(mutex);
            wake = arrivalSignal;
        }
        if (wake) wake();
    }

    // Any thread: queues bytes of whole messages and has the network thread write them.
    void queue(const std::string& bytes, std::size_t messages, bool seal) {
        {
            const std::lock_guard lock(mutex);
            // A new frame starts when there is none, when the last one is sealed or this one
            // seals, or when adding would pass either limit. For example, a frame already holding
            // kMaxMessagesPerFrame messages is never added to.
            if (outgoing.empty() || outgoing.back().sealed || seal ||
                outgoing.back().messages + messages > kMaxMessagesPerFrame ||
                outgoing.back().bytes.size() + bytes.size() > kMaxFrameBytes)
                outgoing.emplace_back();
            OutgoingFrame& frame = outgoing.back();
            frame.bytes += bytes;
            frame.messages += messages;
            // A sealed frame never takes bytes after its own.
            frame.sealed = seal;
        }
        // Extra posts are harmless, because flush returns at once while a write runs or the queue
        // is empty.
        asio::post(io, [this] { flush(); });
    }

    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer in;
    std::thread thread;
    std::string writing;        // network thread only
    bool writingNow = false;    // network thread only
    bool closing = false;       // network thread only

    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Message> received;
    std::deque<OutgoingFrame> outgoing;
    std::string closeReason;
    std::function<void()> arrivalSignal;
    bool closeWanted = false;
    // open is atomic because connected(), close() and the receive predicates read it outside the
    // network thread.
    std::atomic<bool> open{false};
};

SessionClient::SessionClient() : transport_(std::make_unique<Transport>()) {}
SessionClient::~SessionClient() = default;

std::string SessionClient::connect(const std::string& host, unsigned short port, const std::string& handle,
                                   const std::string& password, const std::string& operatorPassword) {
    Transport& t = *transport_;
    beast::error_code error;
    tcp::resolver resolver(t.io);
    // These blocking calls use the stream before start, while no other thread can touch it.
    const auto endpoints = resolver.resolve(host, std::to_string(port), error);
    if (!error) beast::get_lowest_layer(t.ws).connect(endpoints, error);
    if (!error) {
        // A message from the server larger than one frame fails the read and closes the
        // connection.
        t.ws.read_message_max(kMaxFrameBytes);
        t.ws.binary(true);
        // The handshake sends "host:port" as the Host and "/" as the target.
        t.ws.handshake(host + ":" + std::to_string(port), "/", error);
    }
    // Resolution, connection and handshake failures all come back as one line naming the address.
    if (error) return "cannot reach " + host + ":" + std::to_string(port) + ": " + error.message();
    t.start();
    // Greeting happens only after start, because its replies arrive through the network thread's
    // queue.
    return greet(handle, password, operatorPassword);
}

void SessionClient::setArrivalSignal(std::function<void()> signal) {
    const std::lock_guard lock(transport_->mutex);
    transport_->arrivalSignal = std::move(signal);
}

void SessionClient::send(const Message& message) {
    std::string bytes;
    encode(message, bytes);
    // Counted as one message and unsealed, so it can share a frame with messages queued before or
    // after it.
    transport_->queue(bytes, 1, false);
}

// Sealed, so it always travels alone and unchanged.
void SessionClient::sendFrame(const std::string& bytes) { transport_->queue(bytes, 1, true); }

std::optional<Message> SessionClient::receive() { return receive(std::chrono::steady_clock::time_point::max()); }

std::optional<Message> SessionClient::receive(std::chrono::steady_clock::time_point deadline) {
    Transport& t = *transport_;
    std::unique_lock lock(t.mutex);
    // The wait also ends on close. Messages that arrived before the close are still handed out
    // first.
    const auto ready = [&] { return !t.received.empty() || !t.open; };
    if (deadline == std::chrono::steady_clock::time_point::max())
        t.arrived.wait(lock, ready);
    else
        t.arrived.wait_until(lock, deadline, ready);
    // Nothing is returned after a timeout, or after a close once the queue is drained.
    if (t.received.empty()) return std::nullopt;
    Message message = std::move(t.received.front());
    t.received.pop_front();
    return message;
}

std::vector<Message> SessionClient::poll() {
    Transport& t = *transport_;
    const std::lock_guard lock(t.mutex);
    std::vector<Message> messages(std::make_move_iterator(t.received.begin()),
                                  std::make_move_iterator(t.received.end()));
    t.received.clear();
    return messages;
}

bool SessionClient::connected() const { return transport_->open; }

std::string SessionClient::closeReason() const {
    const std::lock_guard lock(transport_->mutex);
    return transport_->closeReason;
}

void SessionClient::close() {
    Transport& t = *transport_;
    // Nothing happens after the connection has already closed.
    if (!t.open) return;
    {
        const std::lock_guard lock(t.mutex);
        t.closeWanted = true;
    }
    // The flush runs on the network thread. It writes whatever is still queued and then, because
    // closeWanted is set, starts the closing handshake.
    asio::post(t.io, [&t] { t.flush(); });
    std::unique_lock lock(t.mutex);
    // The wait ends when the server answers or after kCloseWait, two seconds.
    t.arrived.wait_for(lock, kCloseWait, [&] { return !t.open; });
    lock.unlock();
    t.stop();
    // If the server never answered, the connection is marked closed here with "closed" as the
    // reason, unless another reason was already set.
    if (t.open) t.closed("closed");
}

}  // namespace session
