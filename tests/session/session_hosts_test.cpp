// Hosts of a drawing session: the artist who knows the operator password
// kicks, bans and makes the session read-only from the chat line; the others
// are told they cannot. The real server on the loopback address, artists of
// the session library.
#include <signal.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "session/host_commands.h"
#include "session/session_fixture.h"
#include "temporary_directory.h"

namespace session {
namespace {

// The next line of the server's own (a Chat of author 0) the client gets,
// past anything else; empty when the connection closed first (or, as a
// bound on a broken server, after a minute).
std::string nextServerLine(SessionClient& client) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        const std::optional<Message> message = client.receive(bound);
        if (!message) return {};
        const auto* chat = std::get_if<Chat>(&*message);
        if (chat && chat->stamp.author == 0) return chat->text;
    }
}

// The first server line that holds part (past notices), empty if none comes.
std::string serverLineWith(SessionClient& client, const std::string& part) {
    for (std::string line = nextServerLine(client); !line.empty(); line = nextServerLine(client))
        if (line.find(part) != std::string::npos) return line;
    return {};
}

// The message of type T the client gets next (past others), or nothing.
template <typename T>
std::optional<T> next(SessionClient& client) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        const std::optional<Message> message = client.receive(bound);
        if (!message) return std::nullopt;
        if (const auto* wanted = std::get_if<T>(&*message)) return *wanted;
    }
}

Cells oneCell(std::uint32_t tag) {
    Cells cells;
    cells.stamp.tag = tag;
    cells.width = cells.height = 1;
    cells.cells = {Cell{'#', 0x1E}};
    return cells;
}

// A change of the artist's that everyone is sent (its own copy comes back).
void expectTaken(SessionClient& client, std::uint32_t tag) {
    client.send(oneCell(tag));
    for (;;) {
        const std::optional<Cells> cells = next<Cells>(client);
        ASSERT_TRUE(cells) << client.closeReason();
        if (cells->stamp.tag == tag && cells->stamp.author == client.welcome().client) return;
    }
}

int linesStartingWith(const ServerProcess& server, const std::string& prefix) {
    return static_cast<int>(std::count_if(server.lines().begin(), server.lines().end(),
                                          [&](const std::string& line) { return line.starts_with(prefix); }));
}

TEST(SessionHosts, AHostKicksBansAndMakesTheSessionReadOnlyTheOthersCannot) {
    TemporaryDirectory dir;
    const fs::path picture = dir.path / "joint.xb";
    writeXbin(picture, 80, 25);
    std::ofstream(dir.path / "operator") << "host secret\n";
    ServerProcess server({"/OPERATOR:" + (dir.path / "operator").string(), picture.string()});
    ASSERT_NE(server.port(), 0);

    Artist ann(dir.path / "ann.xb"), bob(dir.path / "bob.xb");
    ASSERT_EQ(ann.client.connect("127.0.0.1", server.port(), "ann", "", "host secret"), "");
    EXPECT_NE(nextServerLine(ann.client).find("you are a host"), std::string::npos);
    ann.client.send(Open{0});
    bob.join(server.port(), "bob");
    auto cid = std::make_unique<SessionClient>();
    ASSERT_EQ(cid->connect("127.0.0.1", server.port(), "cid"), "");

    // Not a host: told so, nothing happens; /who without addresses.
    for (const char* command : {"/kick cid", "/ban cid", "/unban cid", "/bans", "/readonly on"}) {
        bob.client.send(Chat{{}, command});
        EXPECT_NE(nextServerLine(bob.client).find("only a host can"), std::string::npos) << command;
    }
    bob.client.send(Chat{{}, "/who"});
    const std::string bobSees = serverLineWith(bob.client, "cid");
    EXPECT_NE(bobSees.find("ann (host)"), std::string::npos) << bobSees;
    EXPECT_EQ(bobSees.find("127.0.0.1"), std::string::npos) << bobSees;
    ann.client.send(Chat{{}, "/who"});
    const std::string annSees = serverLineWith(ann.client, "cid");
    EXPECT_NE(annSees.find("ann (host, 127.0.0.1)"), std::string::npos) << annSees;
    EXPECT_NE(annSees.find("bob (127.0.0.1)"), std::string::npos) << annSees;
    ann.client.send(Chat{{}, "/frobnicate"});
    EXPECT_NE(nextServerLine(ann.client).find("no such command"), std::string::npos);
    // Echoed words cut to fit stay whole UTF-8 (the server would not send them otherwise).
    ann.client.send(Chat{{}, "/" + std::string(38, 'x') + "\xC3\xA9"});
    EXPECT_NE(nextServerLine(ann.client).find("no such command: /xxx"), std::string::npos);
    ann.client.send(Chat{{}, "/unban " + std::string(59, 'a') + "\xC3\xA9"});
    EXPECT_EQ(nextServerLine(ann.client), std::string(59, 'a') + " is not banned");
    ann.client.send(Chat{{}, "/kick ann"});
    EXPECT_NE(nextServerLine(ann.client).find("yourself"), std::string::npos);

    // Read-only: the others' changes come back refused, the host's are taken.
    ann.client.send(Chat{{}, "/readonly on"});
    EXPECT_NE(nextServerLine(bob.client).find("ann made the session read-only"), std::string::npos);
    bob.client.send(oneCell(7));
    const std::optional<Refused> refused = next<Refused>(bob.client);
    ASSERT_TRUE(refused) << bob.client.closeReason();
    EXPECT_EQ(refused->stamp.tag, 7u);
    EXPECT_NE(refused->text.find("read-only"), std::string::npos);
    expectTaken(ann.client, 8);
    ann.client.send(Chat{{}, "/readonly off"});
    EXPECT_NE(nextServerLine(bob.client).find("let everyone draw again"), std::string::npos);
    expectTaken(bob.client, 9);

    // Kicked: out, but may come back.
    ann.client.send(Chat{{}, "/kick CID"});
    const std::optional<Error> kicked = next<Error>(*cid);
    ASSERT_TRUE(kicked);
    EXPECT_EQ(kicked->code, ErrorCode::PutOut);
    EXPECT_EQ(kicked->text, "put out of the session by ann");
    cid = std::make_unique<SessionClient>();
    ASSERT_EQ(cid->connect("127.0.0.1", server.port(), "cid"), "");

    // Banned: out, and the address stays out (hosts from it aside) until unbanned.
    ann.client.send(Chat{{}, "/ban cid"});
    ASSERT_TRUE(next<Error>(*cid));
    cid = std::make_unique<SessionClient>();
    EXPECT_EQ(cid->connect("127.0.0.1", server.port(), "cid"), "your address is banned from this session");
    SessionClient secondHost;
    EXPECT_EQ(secondHost.connect("127.0.0.1", server.port(), "dee", "", "host secret"), "");
    ann.client.send(Chat{{}, "/bans"});
    EXPECT_EQ(serverLineWith(ann.client, "banned: "), "banned: 127.0.0.1 (cid)");
    ann.client.send(Chat{{}, "/unban cid"});
    EXPECT_EQ(serverLineWith(ann.client, "unbanned"), "unbanned 127.0.0.1 (cid)");
    cid = std::make_unique<SessionClient>();
    EXPECT_EQ(cid->connect("127.0.0.1", server.port(), "cid"), "");

    // A wrong operator password is a wrong password.
    SessionClient pretender;
    EXPECT_EQ(pretender.connect("127.0.0.1", server.port(), "eve", "", "host secret?"), "wrong operator password");

    server.stop(SIGTERM);
    for (const char* line : {"ann joined as a host", "ann turned read-only on", "ann turned read-only off",
                             "ann kicked cid", "ann banned cid (address 127.0.0.1)", "ann unbanned 127.0.0.1 (cid)",
                             "wrong operator password from 127.0.0.1"})
        EXPECT_EQ(linesStartingWith(server, line), 1) << line;
    for (const std::string& line : server.lines()) EXPECT_EQ(line.find("host secret"), std::string::npos) << line;
}

// A host serves one more picture: a file of the server's folder or a new one,
// never a path out of it; everyone gets the new list and may open it.
TEST(SessionHosts, AHostAddsPicturesOfTheServersFolderOnly) {
    TemporaryDirectory dir;
    const fs::path folder = dir.path / "served";
    fs::create_directories(folder / "sub");
    writeXbin(folder / "first.xb", 80, 25);
    writeXbin(folder / "old.xb", 100, 30, [](int) { return Cell{'o', 0x4F}; });
    writeXbin(dir.path / "outside.xb", 80, 25);
    fs::create_symlink(dir.path / "outside.xb", folder / "link.xb");
    std::ofstream(dir.path / "operator") << "host secret\n";
    ServerProcess server({"/OPERATOR:" + (dir.path / "operator").string(), (folder / "first.xb").string()});
    ASSERT_NE(server.port(), 0);
    SessionClient ann, bob;
    ASSERT_EQ(ann.connect("127.0.0.1", server.port(), "ann", "", "host secret"), "");
    ASSERT_EQ(bob.connect("127.0.0.1", server.port(), "bob"), "");

    bob.send(Chat{{}, "/add old.xb"});
    EXPECT_NE(nextServerLine(bob).find("only a host can"), std::string::npos);
    const struct {
        std::string name, answer;
    } refused[] = {
        {"", "/add takes a file name"},
        {"../outside.xb", "without a folder"},
        {(dir.path / "outside.xb").string(), "without a folder"},
        {"sub/x.xb", "without a folder"},
        {"..", "without a folder"},
        {".hidden.xb", "no hidden file"},
        {"link.xb", "outside the server's folder"},
        {"first.xb", "served already"},
        {"picture.png", "picture.png: "},
    };
    for (const auto& c : refused) {
        ann.send(Chat{{}, "/add " + c.name});
        EXPECT_NE(serverLineWith(ann, c.answer), "") << c.name;
    }
    for (const char* name : {"old.xb", "new.xb"}) ann.send(Chat{{}, std::string("/add ") + name});
    std::optional<PictureList> list;
    for (int lists = 0; lists < 2; ++lists) list = next<PictureList>(bob);
    ASSERT_TRUE(list) << bob.closeReason();
    EXPECT_EQ(list->pictures, (std::vector<PictureEntry>{{"first.xb", 80, 25}, {"old.xb", 100, 30}, {"new.xb", 80, 25}}));

    Artist cid(dir.path / "cid.xb");
    cid.join(server.port(), "cid", "", 1);
    for (bool whole = false; !whole;) {  // the picture's parts, its SAUCE last
        std::optional<Message> part = cid.client.receive();
        ASSERT_TRUE(part) << cid.client.closeReason();
        whole = std::holds_alternative<Sauce>(*part);
        if (isChange(*part)) cid.take(std::move(*part));
    }
    EXPECT_EQ(cid.copy.document().cells.line[1][0], (Cell{'o', 0x4F}));
    server.stop(SIGTERM);
    EXPECT_EQ(linesStartingWith(server, "ann added old.xb"), 1);
    EXPECT_EQ(linesStartingWith(server, "ann added new.xb"), 1);
}

// Lines of words as the replies pack them: within the width, ", " between.
TEST(SessionHosts, RepliesPackWordsIntoLinesThatFit) {
    EXPECT_EQ(pictureNameProblem("art 1.ans"), "");
    EXPECT_EQ(cutText("ab\xC3\xA9", 3), "ab");
    EXPECT_EQ(cutText("ab\xE2\x96\x88", 4), "ab");
    EXPECT_EQ(cutText("ab\xC3\xA9", 4), "ab\xC3\xA9");
    EXPECT_EQ(packedLines("3 in: ", {"ann", "bob", "cid"}, 72), std::vector<std::string>{"3 in: ann, bob, cid"});
    EXPECT_EQ(packedLines("in: ", {"aaaa", "bbbb", "cccc"}, 10),
              (std::vector<std::string>{"in: aaaa,", "bbbb, cccc"}));
    EXPECT_EQ(packedLines("in: ", {std::string(20, 'x')}, 10), std::vector<std::string>{"in: " + std::string(20, 'x')});
}

}  // namespace
}  // namespace session
