#include "session/session_server.h"
#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include "platform/file_replace.h"
#include "session/chat_log.h"
#include "session/host_commands.h"
#include "session/messages.h"
#include "session/session_picture.h"

namespace session {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Equal texts, in a time that depends only on the length of the expected one.
bool sameSecret(const std::string& given, const std::string& expected) {
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char g = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned char>(g ^ expected[i]);
    }
    return difference == 0;
}

std::chrono::milliseconds minutes(double value) {
    return std::chrono::milliseconds(static_cast<long long>(value * 60000.0));
}
Clock::duration seconds(double value) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}
// "3 seconds", "5 minutes": a wait, rounded up, for a refused artist.
std::string waitText(Clock::duration wait) {
    const long long secondsLeft = std::chrono::ceil<std::chrono::seconds>(wait).count();
    if (secondsLeft <= 1) return "1 second";
    if (secondsLeft <= 90) return std::to_string(secondsLeft) + " seconds";
    return std::to_string((secondsLeft + 59) / 60) + " minutes";
}

// Lines of one kind, at most one per interval; the next line shown says
// how many were held back meanwhile.
class RateLimitedLines {
public:
    explicit RateLimitedLines(double intervalSeconds) : interval_(seconds(intervalSeconds)) {}
    void say(const std::string& line) {
        const auto now = Clock::now();
        if (shown_ && now - last_ < interval_) {
            ++held_;
            return;
        }
        session::say(held_ == 0 ? line : line + " (" + std::to_string(held_) + " more like it not shown)");
        shown_ = true;
        last_ = now;
        held_ = 0;
    }

private:
    Clock::duration interval_;
    Clock::time_point last_{};
    bool shown_ = false;
    long long held_ = 0;
};

// Wrong passwords from one address: how many in a row, when the next try is
// taken and until when the address is paused.
struct Guesses {
    int wrong = 0;
    Clock::time_point next{}, pausedUntil{};
};
constexpr std::size_t kMaxGuessers = 4096;
constexpr double kLongestPasswordDelay = 16;
// Refused connections told why at once; past these, more are closed bare.
constexpr std::size_t kMaxRefusing = 16;

// The number of a server's run: any but 0, different at each start.
std::uint32_t newRun() {
    std::random_device random;
    std::uint32_t run = 0;
    while (run == 0) run = random();
    return run;
}

class Server;

struct Refusal {
    ErrorCode code;
    std::string why;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Server& server, tcp::socket socket, std::uint16_t id, std::string address, bool loopback,
               std::optional<Refusal> refusal);
    void start();
    // Queues bytes (whole messages, `messages` of them, at most a frame's
    // worth) to go out at the next flush, in the last frame waiting while
    // it has room (kMaxFrameBytes, kMaxMessagesPerFrame), else in a frame of
    // their own; a client that lets too much wait is dropped.
    void queue(const std::string& bytes, std::size_t messages = 1);
    // Each message in turn; allowance: bytes that may wait beyond the
    // limit while these do (a whole picture opened).
    void queueAll(const std::vector<Message>& messages, bool allowance = false);
    void flush();
    // Sends an error, then closes (within the closing deadline); the artist
    // is out of the session at once.
    void fail(ErrorCode code, const std::string& why);
    // The same after a wait, taking nothing more from it meanwhile.
    void failAfter(Clock::duration wait, ErrorCode code, const std::string& why);
    void drop();
    // Hello came: no more deadline while it stays.
    void greetedNow();

    const std::uint16_t id;
    const std::string address;
    const bool loopback;
    // Turned away once its handshake is done: told why, then closed.
    const std::optional<Refusal> refusal;
    std::string handle;
    bool greeted = false;
    bool host = false;  // gave the operator password
    int picture = -1;

private:
    void upgrade();
    // Drops the connection when the deadline passes first.
    void deadline(Clock::duration wait);
    void refuseOrigin(const std::string& origin);
    void read();
    void received(beast::error_code error);
    void written(beast::error_code error);
    void closeAfterWrites();

    Server& server_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer in_;
    http::request<http::empty_body> request_;
    std::shared_ptr<http::response<http::string_body>> refusal_;
    // Frames waiting to be written, and the one being written.
    std::deque<std::string> pending_;
    std::size_t pendingBytes_ = 0, lastFrameMessages_ = 0, allowance_ = 0;
    std::string writing_;
    bool closing_ = false, dropped_ = false;
    asio::steady_timer pause_, deadline_;
    double units_;
    Clock::time_point refilled_ = Clock::now();
};

class Server {
public:
    Server(const ServerOptions& options, std::vector<std::unique_ptr<SessionPicture>> pictures, std::uint32_t run)
        : options_(options), pictures_(std::move(pictures)), run_(run), acceptor_(io_), signals_(io_, SIGINT, SIGTERM),
          saveTimer_(io_), backupTimer_(io_), refusalLines_(options.logSeconds), passwordLines_(options.logSeconds) {}

    bool listen() {
        beast::error_code error;
        const auto address = asio::ip::make_address(options_.address, error);
        if (error) return refuse("cannot listen on " + options_.address + ": " + error.message());
        if (!address.is_loopback() && options_.password.empty())
            return refuse("listening on " + options_.address + " needs a session password (/PASSWORD:FILE)");
        const tcp::endpoint endpoint(address, options_.port);
        acceptor_.open(endpoint.protocol(), error);
        if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
        if (!error) acceptor_.bind(endpoint, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        if (error) return refuse("cannot listen on " + options_.address + ":" + std::to_string(options_.port) + ": " +
                                 error.message());
        const tcp::endpoint bound = acceptor_.local_endpoint();
        say("listening on " + bound.address().to_string() + ":" + std::to_string(bound.port()));
        return true;
    }

    void run() {
        accept();
        signals_.async_wait([this](beast::error_code error, int) {
            if (!error) stop();
        });
        if (options_.saveMinutes > 0) scheduleSave();
        if (options_.backupMinutes > 0) scheduleBackup();
        io_.run();
    }

    asio::io_context& io() { return io_; }
    const ServerOptions& options() const { return options_; }

    // Everything a frame from one client asks for, in order.
    void handle(Connection& from, std::vector<Message>& messages) {
        for (Message& message : messages) {
            if (!handleOne(from, message)) return;
        }
        if (options_.saveMinutes == 0) saveAll(options_.backupMinutes == 0);
        flushAll();
    }

    // The connection is gone: its place and handle are free.
    void leave(Connection& connection) {
        depart(connection);
        const auto found = connections_.find(connection.id);
        if (found != connections_.end() && found->second.get() == &connection) connections_.erase(found);
    }

    // The artist is out of the session (its connection may still be
    // closing): the others are told, its handle is free.
    void depart(Connection& connection) {
        if (!connection.greeted) return;
        connection.greeted = false;
        say(connection.handle + " left (" + std::to_string(greetedCount()) + " in the session)");
        broadcast(encode(Leave{connection.id}), -1);
        flushAll();
    }

private:
    bool refuse(const std::string& why) {
        say(why);
        return false;
    }

    void accept() {
        acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted) return;
            if (!error) admit(std::move(socket));
            accept();
        });
    }

    // A new connection takes a place, or is turned away: told why once its
    // handshake is done (up to kMaxRefusing at a time; past them it is
    // closed at once), one line said.
    void admit(tcp::socket socket) {
        beast::error_code error;
        const tcp::endpoint peer = socket.remote_endpoint(error);
        if (error) return;
        const std::string address = peer.address().to_string();
        const bool loopback = peer.address().is_loopback();
        std::size_t taken = 0, fromThere = 0, refusing = 0;
        for (const auto& [id, connection] : connections_) {
            if (connection->refusal) {
                ++refusing;
                continue;
            }
            ++taken;
            fromThere += connection->address == address;
        }
        std::optional<Refusal> refusal;
        if (taken >= options_.maxClients)
            refusal = Refusal{ErrorCode::Full, "the session is full (" + std::to_string(taken) + " connections)"};
        else if ((!loopback || options_.limitLoopback) && fromThere >= options_.maxPerAddress)
            refusal = Refusal{ErrorCode::Crowded,
                              "too many connections from your address (" + std::to_string(fromThere) + ")"};
        if (refusal) {
            refusalLines_.say("refused a connection from " + address + ": " + refusal->why);
            if (refusing >= kMaxRefusing) return;  // the socket closes as it goes
        }
        std::uint16_t id = nextId_;
        while (id == 0 || connections_.count(id)) ++id;
        nextId_ = static_cast<std::uint16_t>(id + 1);
        auto connection = std::make_shared<Connection>(*this, std::move(socket), id, address, loopback, refusal);
        connections_.emplace(id, connection);
        connection->start();
    }

    // The session password, slowed down per address: after a wrong one the
    // address waits (longer with each in a row) before its next try is
    // taken, and after passwordTries in a row it is paused. True when the
    // artist may join; otherwise the connection is being refused.
    bool passwordTaken(Connection& from, const Hello& hello) {
        const auto now = Clock::now();
        const auto found = guesses_.find(from.address);
        if (found != guesses_.end()) {
            if (now < found->second.pausedUntil) {
                from.fail(ErrorCode::Password, "too many wrong passwords from your address: try again in " +
                                                   waitText(found->second.pausedUntil - now));
                return false;
            }
            if (now < found->second.next) {
                from.fail(ErrorCode::Password, "a wrong password came from your address just now: try again in " +
                                                   waitText(found->second.next - now));
                return false;
            }
        }
        // An operator password given must be right too (a server without
        // one takes none).
        const bool operatorRight =
            hello.operatorPassword.empty() ||
            (!options_.operatorPassword.empty() && sameSecret(hello.operatorPassword, options_.operatorPassword));
        const bool sessionRight = sameSecret(hello.password, options_.password);
        if (sessionRight && operatorRight) {
            if (found != guesses_.end()) guesses_.erase(found);
            return true;
        }
        const std::string wrong = sessionRight ? "operator" : "session";
        if (found == guesses_.end() && guesses_.size() >= kMaxGuessers) {
            std::erase_if(guesses_, [now](const auto& entry) {
                return entry.second.next <= now && entry.second.pausedUntil <= now;
            });
            if (guesses_.size() >= kMaxGuessers) guesses_.erase(guesses_.begin());
        }
        Guesses& guesses = guesses_[from.address];
        ++guesses.wrong;
        const double delay = std::min(options_.passwordDelaySeconds * std::pow(2.0, std::min(guesses.wrong - 1, 16)),
                                      std::max(kLongestPasswordDelay, options_.passwordDelaySeconds));
        guesses.next = now + seconds(delay);
        passwordLines_.say("wrong " + wrong + " password from " + from.address + " (" + std::to_string(guesses.wrong) +
                           " in a row)");
        if (guesses.wrong >= options_.passwordTries) {
            guesses.pausedUntil = now + seconds(options_.passwordPauseSeconds);
            guesses.wrong = 0;
        }
        from.failAfter(seconds(delay), ErrorCode::Password, "wrong " + wrong + " password");
        return false;
    }

    // The handle asked for, or with "-2", "-3" ... when an artist in the
    // session has it already (letter case aside).
    std::string freeHandle(const std::string& asked, const Connection& from) const {
        const auto taken = [&](const std::string& handle) {
            return std::any_of(connections_.begin(), connections_.end(), [&](const auto& entry) {
                return entry.second.get() != &from && entry.second->greeted && beast::iequals(entry.second->handle, handle);
            });
        };
        std::string handle = asked;
        for (int number = 2; taken(handle); ++number) {
            const std::string suffix = "-" + std::to_string(number);
            handle = asked.substr(0, kMaxHandleBytes - suffix.size()) + suffix;
        }
        return handle;
    }

    std::size_t greetedCount() const {
        return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                       [](const auto& entry) { return entry.second->greeted; }));
    }

    // Queues bytes to every greeted client, or to those showing picture.
    void broadcast(const std::string& bytes, int picture) {
        for (auto& [id, connection] : connections_)
            if (connection->greeted && (picture < 0 || connection->picture == picture)) connection->queue(bytes);
    }
    void flushAll() {
        // A flush may drop a connection, which leaves the map.
        std::vector<std::shared_ptr<Connection>> all;
        for (auto& entry : connections_) all.push_back(entry.second);
        for (auto& connection : all) connection->flush();
    }

    bool handleOne(Connection& from, Message& message) {
        if (!from.greeted) {
            auto* hello = std::get_if<Hello>(&message);
            if (!hello) return from.fail(ErrorCode::Order, "the first message must be Hello"), false;
            if (hello->version != kProtocolVersion)
                return from.fail(ErrorCode::Version, "this server speaks version " + std::to_string(kProtocolVersion) +
                                                         " of the session protocol, the client " +
                                                         std::to_string(hello->version)),
                       false;
            if (!passwordTaken(from, *hello)) return false;
            const bool host = !hello->operatorPassword.empty();
            if (!host && commands_.banned(from.address)) {
                refusalLines_.say("refused " + hello->handle + " from " + from.address + ": the address is banned");
                return from.fail(ErrorCode::PutOut, "your address is banned from this session"), false;
            }
            from.host = host;
            from.handle = freeHandle(hello->handle, from);
            from.greeted = true;
            from.greetedNow();
            std::vector<Message> welcome = {Welcome{kProtocolVersion, from.id, from.handle}, pictureList()};
            for (auto& [id, other] : connections_)
                if (other->greeted && id != from.id) welcome.push_back(Join{id, other->handle});
            if (from.host) welcome.push_back(serverLine("you are a host of this session (/who /kick /ban /unban /bans /readonly)"));
            // What was said before, with when.
            welcome.insert(welcome.end(), pastChat_.begin(), pastChat_.end());
            if (commands_.readOnly()) welcome.push_back(serverLine("the session is read-only: only hosts draw"));
            from.queueAll(welcome);
            broadcast(encode(Join{from.id, from.handle}), -1);
            say(from.handle + " joined " + (from.host ? "as a host " : "") + "(" +
                (from.handle != hello->handle ? "asked for " + hello->handle + "; " : "") +
                std::to_string(greetedCount()) + " in the session)");
            return true;
        }
        if (auto* restored = std::get_if<Restored>(&message)) {
            if (from.picture < 0 || restored->picture != from.picture)
                return from.fail(ErrorCode::Order, "a picture not opened"), false;
            pictures_[restored->picture]->restored(restored->version);
            return true;
        }
        if (auto* open = std::get_if<Open>(&message)) {
            if (open->picture >= pictures_.size())
                return from.fail(ErrorCode::NoPicture, "no such picture"), false;
            from.picture = open->picture;
            // In as many frames as it takes: a picture of any size opens.
            from.queueAll(pictures_[open->picture]->snapshot(open->picture), true);
            return true;
        }
        Stamp* stamp = stampOf(message);
        if (!stamp) return from.fail(ErrorCode::Order, "a message only the server sends"), false;
        if (auto* chat = std::get_if<Chat>(&message); chat && HostCommands::isCommand(chat->text)) {
            command(from, chat->text);
            return true;
        }
        if (const auto* chat = std::get_if<Chat>(&message)) {
            stamp->author = from.id;
            stamp->sequence = 0;
            broadcast(encode(message), -1);
            remember(from, chat->text);
            return true;
        }
        if (from.picture < 0 || stamp->picture != from.picture)
            return from.fail(ErrorCode::Order, "a change to a picture not opened"), false;
        SessionPicture& picture = *pictures_[from.picture];
        if (std::holds_alternative<Cursor>(message)) {
            stamp->author = from.id;
            stamp->sequence = picture.sequence();
            broadcast(encode(message), from.picture);
            return true;
        }
        std::string why = picture.refusal(message);
        if (why.empty() && commands_.readOnly() && !from.host) why = "the session is read-only: only hosts draw";
        if (!why.empty()) {
            // Said to its sender alone, who puts back what the picture has.
            from.queue(encode(Refused{*stamp, why.substr(0, kMaxRefusalBytes)}));
            return true;
        }
        if (picture.apply(message, from.id)) broadcast(encode(message), from.picture);
        return true;
    }

    PictureList pictureList() const {
        PictureList list;
        for (const auto& picture : pictures_)
            list.pictures.push_back({fs::path(picture->path()).filename().string().substr(0, kMaxPictureNameBytes),
                                     picture->width(), picture->lines()});
        return list;
    }

    // One more picture: the file name in the folder of the first one (a
    // blank picture when there is none), never a file elsewhere (a link
    // out of the folder included). Empty when served, else why not.
    std::string addPicture(const std::string& name) {
        if (pictures_.size() >= kMaxPictures) return "the session serves 64 pictures already";
        const fs::path folder = fs::path(pictures_.front()->path()).parent_path();
        const fs::path path = folder / name;
        std::error_code error;
        const fs::path real = fs::weakly_canonical(path, error);
        if (error || real.parent_path() != fs::weakly_canonical(folder.empty() ? "." : folder, error) || error)
            return name + " lies outside the server's folder";
        for (const auto& picture : pictures_)
            if (fs::weakly_canonical(picture->path(), error) == real) return name + " is served already";
        auto picture = std::make_unique<SessionPicture>(path.string());
        if (std::string failed = picture->load(options_.blankWidth, options_.blankLines, run_); !failed.empty())
            return name + ": " + failed;
        say("serving " + path.string() + " (" + std::to_string(picture->width()) + " columns, " +
            std::to_string(picture->lines()) + " lines)");
        pictures_.push_back(std::move(picture));
        return {};
    }

    // A chat line for those who join later, and in the chat log of the
    // picture its artist is on (the first before one is opened).
    void remember(const Connection& from, const std::string& text) {
        const PastChat line{static_cast<std::uint32_t>(std::time(nullptr)), from.handle, text};
        pastChat_.push_back(line);
        while (pastChat_.size() > kPastChatLines) pastChat_.pop_front();
        if (pictures_.empty()) return;
        const std::string& path = pictures_[static_cast<std::size_t>(std::max(from.picture, 0))]->path();
        if (!appendChatLog(path, line)) chatLogLines_.say("cannot write the chat log " + chatLogPath(path));
    }

    // A line of the server's own: a Chat with author 0.
    static Chat serverLine(const std::string& text) { return Chat{Stamp{}, cutText(text, kMaxChatBytes)}; }

    // A chat line that is a command: answered to its sender, noticed to
    // everyone, said in the log, an artist put out.
    void command(Connection& from, const std::string& line) {
        std::vector<SessionMember> members;
        for (const auto& [id, connection] : connections_)
            if (connection->greeted) members.push_back({id, connection->handle, connection->address, connection->host});
        const HostCommands::Outcome outcome =
            commands_.run(line, {from.id, from.handle, from.address, from.host}, members);
        for (const std::string& reply : outcome.replies) from.queue(encode(serverLine(reply)));
        if (!outcome.notice.empty()) broadcast(encode(serverLine(outcome.notice)), -1);
        if (!outcome.logLine.empty()) say(outcome.logLine);
        if (!outcome.pictureToAdd.empty()) {
            if (std::string why = addPicture(outcome.pictureToAdd); !why.empty()) {
                from.queue(encode(serverLine(why)));
            } else {
                say(from.handle + " added " + outcome.pictureToAdd);
                broadcast(encode(pictureList()), -1);
                broadcast(encode(serverLine(from.handle + " added the picture " + outcome.pictureToAdd)), -1);
            }
        }
        if (outcome.putOut) {
            const auto found = connections_.find(*outcome.putOut);
            if (found != connections_.end()) found->second->fail(ErrorCode::PutOut, outcome.putOutWhy);
        }
    }

    void saveAll(bool backUp) {
        for (auto& picture : pictures_) {
            if (picture->changed()) {
                if (std::string failed = picture->save(); !failed.empty())
                    say("cannot save " + picture->path() + ": " + failed);
            }
            if (backUp) backup(*picture);
        }
    }

    // A second name of the saved file in NAME.backups beside it, stamped with
    // the time; the oldest beyond the number kept go.
    void backup(SessionPicture& picture) {
        if (picture.changed() || backedUp_[&picture] == picture.sequence() + 1) return;
        const fs::path file(picture.path());
        if (!fs::exists(file)) return;
        const fs::path folder = file.string() + ".backups";
        std::error_code error;
        fs::create_directories(folder, error);
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const std::string name = file.stem().string() + "-" + stamp + file.extension().string();
        if (!platform::file_replace::duplicateInto(file.string(), (folder / name).string())) {
            say("cannot back up " + picture.path() + " in " + folder.string());
            return;
        }
        backedUp_[&picture] = picture.sequence() + 1;
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string entryName = entry.path().filename().string();
            if (entryName.starts_with(file.stem().string() + "-") && entry.is_regular_file()) kept.push_back(entry.path());
        }
        std::sort(kept.begin(), kept.end());
        for (std::size_t i = 0; i + static_cast<std::size_t>(std::max(options_.keepBackups, 1)) < kept.size(); ++i)
            fs::remove(kept[i], error);
    }

    void scheduleSave() {
        saveTimer_.expires_after(minutes(options_.saveMinutes));
        saveTimer_.async_wait([this](beast::error_code error) {
            if (error) return;
            saveAll(false);
            scheduleSave();
        });
    }
    void scheduleBackup() {
        backupTimer_.expires_after(minutes(options_.backupMinutes));
        backupTimer_.async_wait([this](beast::error_code error) {
            if (error) return;
            saveAll(true);
            for (const auto& picture : pictures_) rotateChatLog(picture->path(), options_.keepBackups);
            scheduleBackup();
        });
    }

    void stop() {
        say("stopping: saving the pictures");
        saveAll(false);
        beast::error_code ignored;
        acceptor_.close(ignored);
        io_.stop();
    }

    const ServerOptions& options_;
    std::vector<std::unique_ptr<SessionPicture>> pictures_;
    const std::uint32_t run_;  // this start's, for the pictures added
    asio::io_context io_;
    tcp::acceptor acceptor_;
    asio::signal_set signals_;
    asio::steady_timer saveTimer_, backupTimer_;
    std::map<std::uint16_t, std::shared_ptr<Connection>> connections_;
    std::map<const SessionPicture*, std::uint32_t> backedUp_;  // sequence + 1 of the last backup
    std::uint16_t nextId_ = 1;
    std::map<std::string, Guesses> guesses_;  // by address
    RateLimitedLines refusalLines_, passwordLines_;
    HostCommands commands_;
    std::deque<PastChat> pastChat_;  // the last kPastChatLines, oldest first
    RateLimitedLines chatLogLines_{options_.logSeconds};
};

Connection::Connection(Server& server, tcp::socket socket, std::uint16_t id, std::string address, bool loopback,
                       std::optional<Refusal> refusal)
    : id(id), address(std::move(address)), loopback(loopback), refusal(std::move(refusal)), server_(server),
      ws_(std::move(socket)), pause_(server.io()), deadline_(server.io()), units_(server.options().burstUnits) {}

void Connection::deadline(Clock::duration wait) {
    deadline_.expires_after(wait);
    deadline_.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error) self->drop();
    });
}

void Connection::greetedNow() { deadline_.cancel(); }

// The upgrade request is read first, to see where it comes from: a page in
// a browser says its origin, and only the allowed ones may go on (any page
// the artist visits could otherwise draw in the session).
void Connection::start() {
    deadline(seconds(server_.options().handshakeSeconds));
    http::async_read(beast::get_lowest_layer(ws_), in_, request_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                         if (error) return self->server_.leave(*self);
                         self->in_.consume(self->in_.size());  // nothing may come before the answer
                         const auto origin = self->request_.find(http::field::origin);
                         if (origin != self->request_.end() &&
                             !originAllowed(std::string(origin->value()), self->server_.options().origins))
                             return self->refuseOrigin(std::string(origin->value()));
                         self->upgrade();
                     });
}

void Connection::upgrade() {
    // A connection that stays open but says nothing is asked whether it is
    // there (pings) rather than dropped while its artist only looks.
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(kMaxFrameBytes);
    ws_.binary(true);
    ws_.async_accept(request_, [self = shared_from_this()](beast::error_code error) {
        if (error) return self->server_.leave(*self);
        if (self->refusal) return self->fail(self->refusal->code, self->refusal->why);
        const Clock::duration helloWait = seconds(self->server_.options().helloSeconds);
        self->deadline_.expires_after(helloWait);
        self->deadline_.async_wait([self, helloWait](beast::error_code waited) {
            if (!waited && !self->greeted) self->fail(ErrorCode::TooSlow, "no Hello within " + waitText(helloWait));
        });
        self->read();
    });
}

void Connection::refuseOrigin(const std::string& origin) {
    std::string shown;
    for (const char c : origin.substr(0, 100)) shown += c >= ' ' && c <= '~' ? c : '?';
    say("refused a connection from a page of " + shown);
    refusal_ = std::make_shared<http::response<http::string_body>>(http::status::forbidden, request_.version());
    refusal_->set(http::field::content_type, "text/plain");
    refusal_->body() = "This page may not join the session.\n";
    refusal_->keep_alive(false);
    refusal_->prepare_payload();
    http::async_write(beast::get_lowest_layer(ws_), *refusal_,
                      [self = shared_from_this()](beast::error_code, std::size_t) {
                          beast::error_code ignored;
                          beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
                          beast::get_lowest_layer(self->ws_).socket().close(ignored);
                          self->server_.leave(*self);
                      });
}

void Connection::read() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code error, std::size_t) { self->received(error); });
}

void Connection::received(beast::error_code error) {
    if (error) return server_.leave(*this);
    if (closing_) return read();  // draining until the close completes
    if (!ws_.got_binary()) return fail(ErrorCode::Malformed, "messages come in binary frames");
    const auto data = in_.cdata();
    const std::span<const std::uint8_t> frame(static_cast<const std::uint8_t*>(data.data()), data.size());
    std::vector<Message> messages;
    if (std::string why = decodeFrame(frame, messages); !why.empty()) {
        in_.consume(in_.size());
        return fail(ErrorCode::Malformed, why);
    }
    const double cost = static_cast<double>(messages.size()) + static_cast<double>(frame.size()) / 1024.0;
    in_.consume(in_.size());
    server_.handle(*this, messages);
    if (closing_ || dropped_) return read();

    // Flooding: past the burst, the next frame is read only once the rate
    // has paid for this one.
    const auto now = Clock::now();
    const ServerOptions& options = server_.options();
    units_ = std::min(options.burstUnits,
                      units_ + std::chrono::duration<double>(now - refilled_).count() * options.unitsPerSecond);
    refilled_ = now;
    units_ -= cost;
    if (units_ >= 0) return read();
    pause_.expires_after(std::chrono::microseconds(static_cast<long long>(-units_ / options.unitsPerSecond * 1e6)));
    pause_.async_wait([self = shared_from_this()](beast::error_code waited) {
        if (!waited) self->read();
    });
}

void Connection::queue(const std::string& bytes, std::size_t messages) {
    if (closing_ || dropped_) return;
    if (pendingBytes_ + writing_.size() + bytes.size() > server_.options().maxOutgoingBytes + allowance_) return drop();
    if (pending_.empty() || pending_.back().size() + bytes.size() > kMaxFrameBytes ||
        lastFrameMessages_ + messages > kMaxMessagesPerFrame) {
        pending_.emplace_back();
        lastFrameMessages_ = 0;
    }
    pending_.back() += bytes;
    pendingBytes_ += bytes.size();
    lastFrameMessages_ += messages;
}

void Connection::queueAll(const std::vector<Message>& messages, bool allowance) {
    std::vector<std::string> encoded;
    encoded.reserve(messages.size());
    std::size_t bytes = 0;
    for (const Message& message : messages) bytes += encoded.emplace_back(encode(message)).size();
    if (allowance) allowance_ = bytes;
    for (const std::string& one : encoded) queue(one);
}

void Connection::flush() {
    if (dropped_ || pending_.empty() || !writing_.empty()) return;
    writing_ = std::move(pending_.front());
    pending_.pop_front();
    pendingBytes_ -= writing_.size();
    if (pending_.empty()) lastFrameMessages_ = 0;
    ws_.async_write(asio::buffer(writing_),
                    [self = shared_from_this()](beast::error_code error, std::size_t) { self->written(error); });
}

void Connection::written(beast::error_code error) {
    writing_.clear();
    if (error) return drop();
    if (!pending_.empty()) return flush();
    allowance_ = 0;  // a picture opened is out
    if (closing_) closeAfterWrites();
}

void Connection::fail(ErrorCode code, const std::string& why) {
    if (closing_ || dropped_) return;
    queue(encode(Error{code, why.substr(0, kMaxErrorBytes)}));
    closing_ = true;
    server_.depart(*this);
    deadline(seconds(server_.options().closeSeconds));
    if (writing_.empty() && pending_.empty()) closeAfterWrites();
    else flush();
}

void Connection::failAfter(Clock::duration wait, ErrorCode code, const std::string& why) {
    if (closing_ || dropped_) return;
    closing_ = true;
    server_.depart(*this);
    deadline_.expires_after(wait);
    deadline_.async_wait([self = shared_from_this(), code, why](beast::error_code error) {
        if (error || self->dropped_) return;
        self->closing_ = false;
        self->fail(code, why);
    });
}

// The close handshake, then the socket goes and the connection leaves,
// whether or not the other side answers (the closing deadline drops it).
void Connection::closeAfterWrites() {
    ws_.async_close(websocket::close_code::policy_error, [self = shared_from_this()](beast::error_code) { self->drop(); });
}

// A client that does not read what it is sent, or whose connection broke:
// the socket goes, and the pending read ends with an error, which leaves.
void Connection::drop() {
    if (dropped_) return;
    dropped_ = true;
    pending_.clear();
    pendingBytes_ = 0;
    pause_.cancel();
    deadline_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    // Not at once: the server may be going through its clients.
    asio::post(server_.io(), [self = shared_from_this()] { self->server_.leave(*self); });
}

// "scheme://host[:port]" taken apart, in lower case; false for anything else.
bool splitOrigin(const std::string& origin, std::string& scheme, std::string& host) {
    std::string lower;
    for (const char c : origin) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    const std::size_t separator = lower.find("://");
    if (separator == std::string::npos || separator == 0) return false;
    scheme = lower.substr(0, separator);
    std::string rest = lower.substr(separator + 3);
    const std::size_t hostEnd = rest.starts_with('[') ? rest.find(']') + 1 : rest.find(':');
    if (hostEnd == 0) return false;  // an open bracket
    host = rest.substr(0, hostEnd);
    if (hostEnd < rest.size()) {
        const std::string port = rest.substr(hostEnd);
        if (port.size() < 2 || port.size() > 6 || port[0] != ':' ||
            port.find_first_not_of("0123456789", 1) != std::string::npos)
            return false;
    }
    return !host.empty() && host.find_first_of("/?#@ ") == std::string::npos;
}

}  // namespace

bool originAllowed(const std::string& origin, const std::vector<std::string>& allowed) {
    std::string scheme, host;
    if (!splitOrigin(origin, scheme, host)) return false;
    if ((scheme == "http" || scheme == "https") && (host == "localhost" || host == "127.0.0.1" || host == "[::1]"))
        return true;
    return std::any_of(allowed.begin(), allowed.end(),
                       [&](const std::string& one) { return beast::iequals(one, origin); });
}

int serve(const ServerOptions& options) {
    std::vector<std::unique_ptr<SessionPicture>> pictures;
    std::set<std::string> seen;
    const std::uint32_t run = newRun();
    for (const std::string& file : options.files) {
        std::error_code error;
        if (!seen.insert(fs::weakly_canonical(file, error).string()).second) {
            say(file + ": named twice");
            return 1;
        }
        auto picture = std::make_unique<SessionPicture>(file);
        if (std::string failed = picture->load(options.blankWidth, options.blankLines, run); !failed.empty()) {
            say(file + ": " + failed);
            return 1;
        }
        say("serving " + file + " (" + std::to_string(picture->width()) + " columns, " +
            std::to_string(picture->lines()) + " lines)");
        pictures.push_back(std::move(picture));
    }
    Server server(options, std::move(pictures), run);
    if (!server.listen()) return 1;
    server.run();
    return 0;
}

}  // namespace session
