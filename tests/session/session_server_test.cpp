// The session server as artists meet it: the real program serving on the
// loopback address, clients of the session library drawing at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include "core/document.h"
#include "program/batch_convert.h"
#include "session/session_client.h"
#include "session/session_picture.h"
#include "session/session_fixture.h"
#include "temporary_directory.h"

namespace session {
namespace {

namespace fs = std::filesystem;

Cells cellsAt(int left, int top, int width, int height, std::uint8_t ch, std::uint8_t attr, std::uint32_t tag = 0) {
    Cells cells;
    cells.stamp.tag = tag;
    cells.left = static_cast<std::uint16_t>(left);
    cells.top = static_cast<std::uint32_t>(top);
    cells.width = static_cast<std::uint16_t>(width);
    cells.height = static_cast<std::uint16_t>(height);
    cells.cells.assign(static_cast<std::size_t>(width * height), Cell{ch, attr});
    return cells;
}

TEST(SessionServer, ThreeArtistsDrawingAtOnceEndWithTheServersFile) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "joint.xb";
    writeXbin(file, 80, 200);
    ServerProcess server({file.string()});
    ASSERT_NE(server.port(), 0);

    constexpr int kArtists = 3, kChanges = 150;
    std::vector<std::unique_ptr<Artist>> artists;
    for (int a = 0; a < kArtists; ++a) {
        artists.push_back(std::make_unique<Artist>(dir.path / ("copy" + std::to_string(a) + ".xb")));
        artists.back()->join(server.port(), "artist " + std::to_string(a));
    }
    std::vector<std::thread> threads;
    for (int a = 0; a < kArtists; ++a) {
        threads.emplace_back([&, a] {
            Artist& artist = *artists[a];
            std::mt19937 random(static_cast<unsigned>(a));
            for (int i = 0; i < kChanges; ++i) {
                Message change;
                switch (i % 25) {
                    case 7: change = Palette{{}, static_cast<std::uint8_t>(random() % 64), {std::uint8_t(a * 20), 1, 2}}; break;
                    case 11: change = Font{{}, static_cast<std::uint8_t>('A' + a), std::vector<std::uint8_t>(16, std::uint8_t(i))}; break;
                    case 19: {
                        Sauce sauce;
                        sauce.title[0] = static_cast<char>('a' + a);
                        change = sauce;
                        break;
                    }
                    case 23:  // the picture grows while others draw
                        change = Resize{{}, static_cast<std::uint16_t>(80 + 10 * a), static_cast<std::uint32_t>(200 + i)};
                        break;
                    default:  // overlapping rectangles, some running past the right and bottom edges
                        change = cellsAt(static_cast<int>(random() % 78), static_cast<int>(random() % 199),
                                         1 + static_cast<int>(random() % 8), 1 + static_cast<int>(random() % 3),
                                         static_cast<std::uint8_t>('0' + a), static_cast<std::uint8_t>(i));
                }
                artist.client.send(change);
                for (Message& message : artist.client.poll()) artist.take(std::move(message));
            }
            artist.waitForSequence(kArtists * kChanges);
        });
    }
    for (std::thread& thread : threads) thread.join();

    ASSERT_TRUE(WIFEXITED(server.stop(SIGTERM)));
    ASSERT_TRUE(fs::exists(file));
    const std::vector<char> saved = bytesOf(file);
    for (auto& artist : artists) {
        ASSERT_EQ(artist->copy.sequence(), std::uint32_t{kArtists * kChanges});
        ASSERT_EQ(artist->copy.save(), "");
        EXPECT_EQ(bytesOf(artist->copy.path()), saved) << artist->copy.path();
    }
    int joins = 0;
    for (const std::string& line : server.lines()) joins += line.find(" joined ") != std::string::npos;
    EXPECT_EQ(joins, kArtists);
}

TEST(SessionServer, AMalformedOrOutOfOrderMessageClosesOnlyItsConnection) {
    TemporaryDirectory dir;
    ServerProcess server({(dir.path / "a.xb").string()});
    Artist steady(dir.path / "steady.xb");
    steady.join(server.port(), "steady");

    std::string promisesTooMuch = encode(cellsAt(0, 0, 1, 1, 'x', 7));
    promisesTooMuch[1 + 12 + 6] = '\xFF', promisesTooMuch[1 + 12 + 7] = '\xFF';
    const struct {
        const char* what;
        std::string frame;
        bool opened;
    } cases[] = {
        {"garbage", "\x7F garbage", true},
        {"a rectangle larger than its frame", promisesTooMuch, true},
        {"a change before opening a picture", encode(cellsAt(0, 0, 1, 1, 'x', 7)), false},
        {"a second Hello", encode(Hello{kProtocolVersion, "again", "", ""}), true},
        {"a picture that does not exist", encode(Open{9}), false},
    };
    std::uint32_t sequence = 0;
    for (const auto& c : cases) {
        Artist hostile(dir.path / "hostile.xb");
        if (c.opened) hostile.join(server.port(), "hostile");
        else ASSERT_EQ(hostile.client.connect("127.0.0.1", server.port(), "hostile"), "");
        hostile.client.sendFrame(c.frame);
        bool refused = false;
        while (std::optional<Message> message = hostile.client.receive())
            refused = refused || std::holds_alternative<Error>(*message);
        EXPECT_TRUE(refused) << c.what;
        EXPECT_FALSE(hostile.client.connected()) << c.what;

        // The steady artist still draws and sees its change come back.
        steady.client.send(cellsAt(1, 1, 2, 2, 'y', 7));
        steady.waitForSequence(++sequence);
        EXPECT_TRUE(steady.client.connected()) << c.what;
    }
    EXPECT_EQ(steady.copy.document().cells[2][1], (Cell{'y', 7}));
}

// Each change writes the next cell of the first line; a whole file is a
// picture whose first n cells are drawn and the rest blank.
int drawnPrefix(const fs::path& file) {
    Document doc;
    PictureFileShape shape;
    if (!readPictureFile(file.string(), doc, shape).empty()) return -1;
    int drawn = 0;
    while (drawn < doc.width && doc.cells[1][drawn] == Cell{'#', 0x1E}) ++drawn;
    for (int column = drawn; column < doc.width; ++column)
        if (!(doc.cells[1][column] == blankCell)) return -1;
    return drawn;
}

TEST(SessionServer, KillNineLeavesTheFileAndBackupsWhole) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "kept.xb";
    ServerProcess server({"/SAVE:0", "/BACKUP:0", "/KEEP:3", file.string()});
    Artist artist(dir.path / "copy.xb");
    artist.join(server.port(), "artist");
    // Saved after every change before it is sent back: once the echo of the
    // 20th change is here, the file holds it.
    for (int column = 0; column < 20; ++column) artist.client.send(cellsAt(column, 0, 1, 1, '#', 0x1E));
    artist.waitForSequence(20);
    // More changes on their way while the server is killed.
    for (int column = 20; column < 80; ++column) artist.client.send(cellsAt(column, 0, 1, 1, '#', 0x1E));
    server.stop(SIGKILL);

    const int drawn = drawnPrefix(file);
    EXPECT_GE(drawn, 20);
    const fs::path backups = file.string() + ".backups";
    int count = 0;
    for (const auto& entry : fs::directory_iterator(backups)) {
        ++count;
        EXPECT_GE(drawnPrefix(entry.path()), 1) << entry.path();
    }
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 3);
}

// An artist's editor killed in the middle of drawing: the server drops it,
// serves on, and its file holds what was taken, whole.
TEST(SessionServer, AClientKilledMidChangeLeavesTheServerServingAndItsFileWhole) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "kept.xb";
    ServerProcess server({"/SAVE:0", file.string()});
    const pid_t doomed = ::fork();
    if (doomed == 0) {
        Artist artist(dir.path / "doomed.xb");
        artist.join(server.port(), "doomed");
        if (::testing::Test::HasFailure()) ::_exit(1);
        for (;;)  // the first line drawn over and over, until killed
            for (int column = 0; column < 80; ++column) {
                artist.client.send(cellsAt(column, 0, 1, 1, '#', 0x1E));
                artist.client.poll();
            }
    }
    Artist other(dir.path / "other.xb");
    other.join(server.port(), "other");
    other.waitForSequence(100);
    ::kill(doomed, SIGKILL);
    ::waitpid(doomed, nullptr, 0);
    other.client.send(cellsAt(0, 1, 3, 1, 'o', 0x07));
    bool echoed = false, dropped = false;
    while (!echoed || !dropped) {
        std::optional<Message> message = other.client.receive();
        ASSERT_TRUE(message) << other.client.closeReason();
        if (const auto* cells = std::get_if<Cells>(&*message)) echoed = echoed || cells->top == 1;
        dropped = dropped || std::holds_alternative<Leave>(*message);
        other.take(std::move(*message));
    }
    const int status = server.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(drawnPrefix(file), 80);
    Document saved;
    PictureFileShape shape;
    ASSERT_EQ(readPictureFile(file.string(), saved, shape), "");
    EXPECT_EQ(saved.cells[2][0], (Cell{'o', 0x07}));
    int left = 0;
    for (const std::string& line : server.lines()) left += line.starts_with("doomed left");
    EXPECT_EQ(left, 1);
}

// A server whose output nobody reads any more (its `| tee` stopped with it)
// goes on serving and still saves when told to stop.
TEST(SessionServer, AServerWhoseOutputIsGoneServesOnAndSavesOnStop) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "kept.xb";
    ServerProcess server({file.string()});
    server.closeOutput();
    Artist artist(dir.path / "copy.xb");
    artist.join(server.port(), "artist");  // a line said to nobody
    for (int column = 0; column < 5; ++column) artist.client.send(cellsAt(column, 0, 1, 1, '#', 0x1E));
    artist.waitForSequence(5);
    const int status = server.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(drawnPrefix(file), 5);
}

// Takes messages until the artist's copy stands at sequence; notes whether
// a Leave came for client.
void takeUntil(Artist& artist, std::uint32_t sequence, std::uint16_t client, bool& left) {
    while (artist.copy.sequence() < sequence) {
        std::optional<Message> message = artist.client.receive();
        ASSERT_TRUE(message) << artist.client.closeReason();
        if (const auto* leave = std::get_if<Leave>(&*message)) left = left || leave->client == client;
        artist.take(std::move(*message));
    }
}

TEST(SessionServer, AClientThatStopsReadingIsDroppedAndTheOthersGetEverything) {
    namespace asio = boost::asio;
    namespace websocket = boost::beast::websocket;
    TemporaryDirectory dir;
    ServerOptions options;
    options.files = {(dir.path / "wide.xb").string()};
    options.blankWidth = 160;
    options.blankLines = 400;  // a whole-picture rectangle is 125 KiB
    options.maxOutgoingBytes = 1u << 20;
    options.unitsPerSecond = options.burstUnits = 1e6;
    ServerProcess server(ServerProcess::WithOptions{}, options);
    ASSERT_NE(server.port(), 0);

    // Joins, reads its Welcome, opens the picture and never reads again; it
    // takes little into its receive buffer.
    asio::io_context io;
    websocket::stream<asio::ip::tcp::socket> stalled(io);
    stalled.next_layer().open(asio::ip::tcp::v4());
    stalled.next_layer().set_option(asio::socket_base::receive_buffer_size(4096));
    stalled.next_layer().connect({asio::ip::make_address("127.0.0.1"), server.port()});
    stalled.handshake("127.0.0.1", "/");
    stalled.binary(true);
    stalled.write(asio::buffer(encode(Hello{kProtocolVersion, "stalled", "", ""})));
    boost::beast::flat_buffer welcomed;
    stalled.read(welcomed);
    std::vector<Message> greeting;
    ASSERT_EQ(decodeFrame({static_cast<const std::uint8_t*>(welcomed.cdata().data()), welcomed.size()}, greeting), "");
    ASSERT_TRUE(!greeting.empty() && std::holds_alternative<Welcome>(greeting[0]));
    const std::uint16_t stalledClient = std::get<Welcome>(greeting[0]).client;
    stalled.write(asio::buffer(encode(Open{0})));

    Artist steady(dir.path / "steady.xb");
    steady.join(server.port(), "steady");
    // 80 whole-picture changes, each taken back before the next: 10 MB for
    // the stalled client, far past what may wait for it and what the sockets
    // hold.
    constexpr std::uint32_t kChanges = 80;
    bool dropped = false;
    for (std::uint32_t i = 0; i < kChanges && !dropped; ++i) {
        steady.client.send(cellsAt(0, 0, 160, 400, static_cast<std::uint8_t>('a' + i % 26), 7));
        takeUntil(steady, i + 1, stalledClient, dropped);
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(steady.client.connected());
    const std::uint8_t last = static_cast<std::uint8_t>('a' + (steady.copy.sequence() - 1) % 26);
    EXPECT_EQ(steady.copy.document().cells[400][159], (Cell{last, 7}));
}

TEST(SessionServer, AFloodingClientIsSlowedWithoutLossWhileOthersGoOn) {
    TemporaryDirectory dir;
    ServerOptions options;
    options.files = {(dir.path / "a.xb").string()};
    options.blankLines = 200;
    options.unitsPerSecond = 2000;
    options.burstUnits = 100;
    ServerProcess server(ServerProcess::WithOptions{}, options);
    ASSERT_NE(server.port(), 0);
    Artist flooder(dir.path / "flooder.xb"), steady(dir.path / "steady.xb");
    flooder.join(server.port(), "flooder");
    steady.join(server.port(), "steady");

    // One cell a frame, 2,000 frames: a second's worth at the rate.
    constexpr int kFlood = 2000;
    for (int i = 0; i < kFlood; ++i) flooder.client.sendFrame(encode(cellsAt(i % 80, i / 80, 1, 1, '#', 0x1E)));
    steady.client.send(cellsAt(0, 100, 1, 1, 's', 7));
    // The steady artist's change comes in long before the flood's end.
    std::uint32_t steadySequence = 0;
    while (steadySequence == 0) {
        std::optional<Message> message = steady.client.receive();
        ASSERT_TRUE(message) << steady.client.closeReason();
        if (const auto* cells = std::get_if<Cells>(&*message); cells && cells->top == 100)
            steadySequence = cells->stamp.sequence;
        steady.take(std::move(*message));
    }
    EXPECT_LT(steadySequence, std::uint32_t{kFlood / 2});
    // Nothing of the flood is lost.
    flooder.waitForSequence(kFlood + 1);
    EXPECT_TRUE(flooder.client.connected());
    int drawn = 0;
    for (int i = 0; i < kFlood; ++i) drawn += flooder.copy.document().cells[i / 80 + 1][i % 80] == Cell{'#', 0x1E};
    EXPECT_EQ(drawn, kFlood);
}

// A page in the artist's browser connects with its origin: pages on this
// machine and those the server was told of join, any other page is turned
// away before it could read or draw; clients without a browser send none.
TEST(SessionServer, OnlyAllowedWebPagesMayConnect) {
    TemporaryDirectory dir;
    ServerProcess server({"/ORIGIN:https://Example.org/", (dir.path / "a.xb").string()});
    ASSERT_NE(server.port(), 0);
    const struct {
        const char* origin;  // nullptr: no Origin header
        bool taken;
    } cases[] = {
        {nullptr, true},
        {"http://localhost:8000", true},
        {"http://127.0.0.1:8000", true},
        {"http://[::1]:8000", true},
        {"HTTP://LOCALHOST", true},
        {"https://example.org", true},
        {"https://example.org:444", false},
        {"http://example.org", false},
        {"http://localhost.example.org", false},
        {"http://127.0.0.1.example.org:80", false},
        {"http://localhost@example.org", false},
        {"http://localhost:8000/page", false},
        {"null", false},
    };
    namespace http = boost::beast::http;
    int refused = 0;
    for (const auto& c : cases) {
        const std::string what = c.origin ? c.origin : "no origin";
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket socket(io);
        socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
        http::request<http::empty_body> upgrade(http::verb::get, "/", 11);
        upgrade.set(http::field::host, "127.0.0.1");
        upgrade.set(http::field::upgrade, "websocket");
        upgrade.set(http::field::connection, "Upgrade");
        upgrade.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
        upgrade.set(http::field::sec_websocket_version, "13");
        if (c.origin) upgrade.set(http::field::origin, c.origin);
        http::write(socket, upgrade);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> answer;
        http::read(socket, buffer, answer);
        EXPECT_EQ(answer.result(), c.taken ? http::status::switching_protocols : http::status::forbidden) << what;
        refused += c.taken ? 0 : 1;
    }
    server.stop(SIGTERM);
    int said = 0;
    for (const std::string& line : server.lines()) said += line.starts_with("refused a connection from a page of ");
    EXPECT_EQ(said, refused);
}

// A connection made by hand from a loopback address of choice: the
// WebSocket's handshake and messages as a client library sends them, or
// whatever else a test wants on the socket. Its own reads give up after 20
// seconds, so a server that never closes it fails the test.
struct RawClient {
    boost::asio::io_context io;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws{io};

    explicit RawClient(unsigned short port, const char* source = "127.0.0.1") {
        namespace asio = boost::asio;
        auto& socket = ws.next_layer();
        socket.open(asio::ip::tcp::v4());
        socket.bind({asio::ip::make_address(source), 0});
        const timeval limit{20, 0};
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
    }
    void upgrade() {
        ws.handshake("127.0.0.1", "/");
        ws.binary(true);
    }
    // Sends Hello; the server's first message (Welcome, or Error when it
    // refuses), nothing when the connection ends first.
    std::optional<Message> greet(const std::string& handle, const std::string& password = {}) {
        upgrade();
        ws.write(boost::asio::buffer(encode(Hello{kProtocolVersion, handle, password, ""})));
        boost::beast::flat_buffer buffer;
        boost::beast::error_code error;
        ws.read(buffer, error);
        std::vector<Message> messages;
        if (error || !decodeFrame({static_cast<const std::uint8_t*>(buffer.cdata().data()), buffer.size()}, messages)
                          .empty())
            return std::nullopt;
        return messages.front();
    }
    // Reads the bytes that come, answering nothing, until the server closes
    // the connection; false when the wait ran out first.
    bool closedByServer() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(ws.next_layer().native_handle(), buffer, sizeof buffer, 0);
            if (got == 0) return true;
            if (got < 0) return errno == ECONNRESET;
        }
    }
};

std::string errorText(const std::optional<Message>& message) {
    const auto* error = message ? std::get_if<Error>(&*message) : nullptr;
    return error ? error->text : "(no error)";
}

int linesStartingWith(const ServerProcess& server, const std::string& prefix) {
    return static_cast<int>(std::count_if(server.lines().begin(), server.lines().end(),
                                          [&](const std::string& line) { return line.starts_with(prefix); }));
}

// Connections that break the rules or say nothing (a junk frame, an upgrade
// without Hello, a byte that never becomes a request) are closed within
// their deadlines, the closing one's too when the other side never answers,
// and give their places back: far more of them than the session has places
// come and go, and then artists join.
TEST(SessionServer, ClosedAndSilentConnectionsGiveTheirPlacesBack) {
    TemporaryDirectory dir;
    ServerOptions options;
    options.files = {(dir.path / "a.xb").string()};
    options.maxClients = 8;
    options.handshakeSeconds = options.helloSeconds = 1;
    options.closeSeconds = 0.1;
    ServerProcess server(ServerProcess::WithOptions{}, options);
    ASSERT_NE(server.port(), 0);
    const struct {
        const char* what;
        int rounds;
        void (*act)(RawClient&);
    } kinds[] = {
        {"a one-byte frame", 33, [](RawClient& c) {
             c.upgrade();
             c.ws.write(boost::asio::buffer("\x7F", 1));
         }},
        {"an upgrade and no Hello", 1, [](RawClient& c) { c.upgrade(); }},
        {"a byte and no request", 1, [](RawClient& c) { boost::asio::write(c.ws.next_layer(), boost::asio::buffer("G", 1)); }},
    };
    for (const auto& kind : kinds)
        for (int round = 0; round < kind.rounds; ++round) {
            std::vector<std::unique_ptr<RawClient>> clients;
            for (std::size_t k = 0; k < options.maxClients; ++k) {
                clients.push_back(std::make_unique<RawClient>(server.port()));
                kind.act(*clients.back());
            }
            for (auto& client : clients) ASSERT_TRUE(client->closedByServer()) << kind.what << ", round " << round;
        }
    std::vector<std::unique_ptr<Artist>> artists;
    for (std::size_t k = 0; k < options.maxClients; ++k) {
        artists.push_back(std::make_unique<Artist>(dir.path / "copy.xb"));
        artists.back()->join(server.port(), "artist");
    }
    artists.back()->client.send(cellsAt(0, 0, 1, 1, 'x', 7));
    artists.back()->waitForSequence(1);
}

// A session with all its places taken, or with as many connections from
// one address as it takes from one, tells the next artist why it is turned
// away; the server says so in one line, however many are refused meanwhile.
TEST(SessionServer, ARefusedArtistIsToldWhyAndTheServerSaysSoOnce) {
    TemporaryDirectory dir;
    ServerOptions options;
    options.files = {(dir.path / "a.xb").string()};
    options.maxClients = 3;
    options.maxPerAddress = 2;
    options.limitLoopback = true;
    options.logSeconds = 3600;
    ServerProcess server(ServerProcess::WithOptions{}, options);
    ASSERT_NE(server.port(), 0);
    Artist ann(dir.path / "ann.xb"), bob(dir.path / "bob.xb");
    ann.join(server.port(), "ann");
    bob.join(server.port(), "bob");
    for (int again = 0; again < 2; ++again) {
        SessionClient carol;
        EXPECT_EQ(carol.connect("127.0.0.1", server.port(), "carol"), "too many connections from your address (2)");
    }
    RawClient dave(server.port(), "127.0.0.2");
    const std::optional<Message> welcome = dave.greet("dave");
    ASSERT_TRUE(welcome && std::holds_alternative<Welcome>(*welcome)) << errorText(welcome);
    RawClient erin(server.port(), "127.0.0.3");
    EXPECT_EQ(errorText(erin.greet("erin")), "the session is full (3 connections)");
    server.stop(SIGTERM);
    EXPECT_EQ(linesStartingWith(server, "refused a connection from 127.0.0.1: too many connections from your address"), 1);
    EXPECT_EQ(linesStartingWith(server, "refused a connection from "), 1);
}

// Guessing the password: after a wrong one its address waits before the
// next try is taken (one that comes sooner is turned away untried, the
// right password too), and a run of wrong ones pauses the address. The
// server says so, a line at a time.
TEST(SessionServer, WrongPasswordsSlowDownAndThenPauseTheirAddress) {
    TemporaryDirectory dir;
    ServerOptions options;
    options.files = {(dir.path / "a.xb").string()};
    options.password = "open sesame";
    options.logSeconds = 3600;
    {
        options.passwordDelaySeconds = 3600;
        ServerProcess server(ServerProcess::WithOptions{}, options);
        RawClient guesser(server.port());
        guesser.upgrade();
        guesser.ws.write(boost::asio::buffer(encode(Hello{kProtocolVersion, "guesser", "sesame?", ""})));
        ASSERT_TRUE(server.waitForLine("wrong session password from 127.0.0.1 (1 in a row)"));
        SessionClient artist;
        EXPECT_EQ(artist.connect("127.0.0.1", server.port(), "artist", "open sesame"),
                  "a wrong password came from your address just now: try again in 60 minutes");
        RawClient elsewhere(server.port(), "127.0.0.2");
        const std::optional<Message> welcome = elsewhere.greet("elsewhere", "open sesame");
        EXPECT_TRUE(welcome && std::holds_alternative<Welcome>(*welcome)) << errorText(welcome);
    }
    options.passwordDelaySeconds = 0;
    options.passwordTries = 3;
    options.passwordPauseSeconds = 3600;
    ServerProcess server(ServerProcess::WithOptions{}, options);
    for (const char* guess : {"sesame", "open", "open sesame!"}) {
        SessionClient guesser;
        EXPECT_EQ(guesser.connect("127.0.0.1", server.port(), "guesser", guess), "wrong session password");
    }
    SessionClient artist;
    EXPECT_EQ(artist.connect("127.0.0.1", server.port(), "artist", "open sesame"),
              "too many wrong passwords from your address: try again in 60 minutes");
    server.stop(SIGTERM);
    EXPECT_EQ(linesStartingWith(server, "wrong session password from "), 1);
}

// A handle already in the session is given with a number ("ann-2", letter
// case aside, cut to fit); one freed by its artist leaving is given again.
TEST(SessionServer, ASecondArtistOfTheSameHandleGetsADistinctOne) {
    TemporaryDirectory dir;
    ServerProcess server({(dir.path / "a.xb").string()});
    ASSERT_NE(server.port(), 0);
    const std::string longest(kMaxHandleBytes, 'z');
    const struct {
        std::string asked, given;
    } cases[] = {
        {"ann", "ann"}, {"ann", "ann-2"}, {"ANN", "ANN-3"}, {longest, longest}, {longest, longest.substr(0, 22) + "-2"},
    };
    std::vector<std::unique_ptr<SessionClient>> clients;
    for (const auto& c : cases) {
        clients.push_back(std::make_unique<SessionClient>());
        ASSERT_EQ(clients.back()->connect("127.0.0.1", server.port(), c.asked), "");
        EXPECT_EQ(clients.back()->welcome().handle, c.given);
    }
    const std::uint16_t gone = clients[1]->welcome().client;
    clients[1]->close();
    for (bool left = false; !left;) {
        const std::optional<Message> message = clients[0]->receive();
        ASSERT_TRUE(message) << clients[0]->closeReason();
        const auto* leave = std::get_if<Leave>(&*message);
        left = leave && leave->client == gone;
    }
    SessionClient again;
    ASSERT_EQ(again.connect("127.0.0.1", server.port(), "ann"), "");
    EXPECT_EQ(again.welcome().handle, "ann-2");
    server.stop(SIGTERM);
    EXPECT_EQ(linesStartingWith(server, "ann-2 joined (asked for ann; 2 in the session)"), 1);
    EXPECT_EQ(linesStartingWith(server, "ann-2 joined (asked for ann; 5 in the session)"), 1);
}

// Pictures whose cells are more than a frame holds (80 x 9,000 and
// 6,000 x 200: 1.4 and 2.4 MB) open whole, sent in frames within the limits.
TEST(SessionServer, PicturesOfAnySizeOpenInPieces) {
    TemporaryDirectory dir;
    const struct {
        const char* name;
        int width, lines;
    } cases[] = {{"tall.xb", 80, 9000}, {"wide.xb", 6000, 200}};
    std::vector<std::string> files;
    for (const auto& c : cases) {
        writeXbin(dir.path / c.name, c.width, c.lines,
                  [](int k) { return Cell{static_cast<std::uint8_t>('a' + k % 26), 7}; });
        files.push_back((dir.path / c.name).string());
    }
    ServerProcess server(files);
    ASSERT_NE(server.port(), 0);
    for (std::uint16_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(linesStartingWith(server, "serving " + files[k] + " (" + std::to_string(cases[k].width) + " columns, " +
                                                std::to_string(cases[k].lines) + " lines)"),
                  1);
        Artist artist(dir.path / "copy.xb");
        artist.join(server.port(), "reader", {}, k);
        for (std::optional<Message> part; !part || !std::holds_alternative<Sauce>(*part);) {
            part = artist.client.receive();
            ASSERT_TRUE(part) << artist.client.closeReason();
            artist.take(*part);
        }
        const Document& copy = artist.copy.document();
        ASSERT_EQ(copy.width, cases[k].width);
        ASSERT_EQ(copy.lines, cases[k].lines);
        const int last = cases[k].width * cases[k].lines - 1;
        EXPECT_EQ(copy.cells.line[cases[k].lines][cases[k].width - 1].ch, 'a' + last % 26);
    }
}

// A palette or font edit to a picture kept as ANSI is refused to its sender
// alone, who is told why; the connection stays and drawing goes on.
TEST(SessionServer, PaletteEditsTheFileCannotHoldAreRefusedToTheSender) {
    TemporaryDirectory dir;
    ServerProcess server({"/SAVE:0", (dir.path / "plain.ans").string()});
    ASSERT_NE(server.port(), 0);
    Artist ann(dir.path / "ann.ans"), bob(dir.path / "bob.ans");
    ann.join(server.port(), "ann");
    bob.join(server.port(), "bob");
    Palette palette;
    palette.stamp.tag = 41;
    palette.rgb = {63, 0, 0};
    ann.client.send(palette);
    ann.client.send(cellsAt(0, 0, 1, 1, 'A', 7, 42));
    std::optional<Refused> refused;
    for (bool drawn = false; !drawn;) {
        std::optional<Message> message = ann.client.receive();
        ASSERT_TRUE(message) << ann.client.closeReason();
        if (const auto* refusal = std::get_if<Refused>(&*message)) refused = *refusal;
        const auto* cells = std::get_if<Cells>(&*message);
        drawn = cells && cells->stamp.tag == 42;
    }
    ASSERT_TRUE(refused) << "the refusal comes before the next change's echo";
    EXPECT_EQ(refused->stamp.tag, 41u);
    EXPECT_NE(refused->text.find("holds no palette"), std::string::npos) << refused->text;
    // The other artist hears of the cell only.
    for (bool drawn = false; !drawn;) {
        std::optional<Message> message = bob.client.receive();
        ASSERT_TRUE(message) << bob.client.closeReason();
        EXPECT_FALSE(std::holds_alternative<Refused>(*message));
        EXPECT_FALSE(std::holds_alternative<Palette>(*message) && std::get<Palette>(*message).stamp.sequence != 0);
        drawn = std::holds_alternative<Cells>(*message) && std::get<Cells>(*message).stamp.tag == 42;
    }
}

}  // namespace
}  // namespace session
