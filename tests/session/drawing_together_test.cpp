// What artists see of each other in a session on the loopback address: a
// joined editor (its own process, scripted headless display) beside artists
// of the session library. Cursors with handles, chat, who is in, SAUCE both
// ways, the picture and the password chosen on the command line.
#include <gtest/gtest.h>
#include <fstream>
#include "program/batch_convert.h"
#include "session/editor_process.h"
#include "session/session_artists.h"

namespace session {
namespace {

std::string textOf(const std::array<char, 35>& field, std::size_t length) { return std::string(field.data(), length); }

// The cursors and chat lines an artist received on the way to what it waited for.
std::vector<Message> heard;

// Receives until a message of the given kind from client arrives (any Join),
// taking the changes and hearing the rest on the way; nothing once the
// connection ends.
template <typename Kind>
std::optional<Kind> receiveFrom(Artist& artist, std::uint16_t client) {
    const auto wanted = [client](const Kind& kind) {
        if constexpr (std::is_same_v<Kind, Join>)
            return true;
        else
            return kind.stamp.author == client;
    };
    while (std::optional<Message> message = artist.client.receive()) {
        if (const auto* kind = std::get_if<Kind>(&*message); kind && wanted(*kind)) return *kind;
        if (isChange(*message))
            artist.take(std::move(*message));
        else
            heard.push_back(std::move(*message));
    }
    return std::nullopt;
}

// A change of one cell from artist, taken back: the sequence number it got.
std::uint32_t drawOneCell(Artist& artist, std::uint16_t picture, std::uint16_t column, std::uint32_t line, char ch) {
    Cells cells;
    cells.stamp.picture = picture;
    cells.stamp.tag = 1;
    cells.left = column;
    cells.top = line;
    cells.width = cells.height = 1;
    cells.cells = {Cell{static_cast<std::uint8_t>(ch), 15}};
    artist.client.send(cells);
    const auto echo = receiveFrom<Cells>(artist, artist.client.welcome().client);
    if (!echo) return 0;
    artist.take(*echo);
    return echo->stamp.sequence;
}

class DrawingTogether : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir.path / "password.txt") << "open sesame\n";
        std::ofstream(dir.path / "wrong.txt") << "open barley\n";
        server.emplace(std::vector<std::string>{"/SAVE:0", "/PASSWORD:" + (dir.path / "password.txt").string(),
                                                (dir.path / "other.xb").string(), joint.string()});
        ASSERT_NE(server->port(), 0);
    }
    // The whole picture for an artist just joined.
    void takeSnapshot(Artist& artist) {
        for (std::optional<Message> part; !part || !std::holds_alternative<Sauce>(*part);) {
            part = artist.client.receive();
            ASSERT_TRUE(part) << artist.client.closeReason();
            artist.take(*part);
        }
    }
    TemporaryDirectory dir;
    fs::path joint = dir.path / "joint.xb";
    std::optional<ServerProcess> server;
};

TEST_F(DrawingTogether, CursorsChatWhoIsInAndSauceReachTheOthersAndNeverThePicture) {
    const std::string password = "/PASSWORD:" + (dir.path / "password.txt").string();
    Artist bob(dir.path / "bob.xb");
    bob.join(server->port(), "bob", "open sesame", 1);
    takeSnapshot(bob);

    // Ann moves to column 4, line 2, says hello and names the picture in
    // the SAUCE editor.
    EditorProcess ann(server->port(), "ann",
                      "key right\nkey right\nkey right\nkey down\n"
                      "key alt-backquote\ntext hi there\nkey enter\n"
                      "key alt-d\ntext Ann's joint\nkey enter\nkey esc\n",
                      {password, "/PICTURE:joint.xb"});
    ASSERT_TRUE(ann.done());
    const auto annJoins = receiveFrom<Join>(bob, 0);
    ASSERT_TRUE(annJoins);
    EXPECT_EQ(annJoins->handle, "ann");
    const std::uint16_t annClient = annJoins->client;
    const std::optional<Sauce> named = receiveFrom<Sauce>(bob, annClient);
    ASSERT_TRUE(named);
    EXPECT_EQ(textOf(named->title, 10), "Ann's join");
    bob.take(*named);

    // Bob stands at column 11, line 5, answers and renames the picture.
    Cursor cursor;
    cursor.stamp.picture = 1;
    cursor.column = 10;
    cursor.line = 4;
    bob.client.send(cursor);
    bob.client.send(Chat{{}, "hello ann"});
    Sauce renamed = *named;
    renamed.stamp = Stamp{1, 0, 0, 2};
    renamed.title.fill(' ');
    std::ranges::copy(std::string_view("Joint"), renamed.title.begin());
    bob.client.send(renamed);
    const std::uint32_t sequence = drawOneCell(bob, 1, 0, 10, 'X');
    ASSERT_GT(sequence, 0u);

    const EditorView seen = ann.viewAt(sequence);
    ASSERT_FALSE(seen.screen.empty());
    const int colour = artistColour(bob.client.welcome().client) << 4 | 15;
    EXPECT_EQ(seen.at(11, 5).attr, colour) << "Bob's cursor";
    EXPECT_EQ(seen.row(4).substr(10, 3), "bob");
    EXPECT_EQ(seen.at(11, 4).attr, colour);
    EXPECT_EQ(seen.row(24).substr(0, 14), "bob: hello ann");
    EXPECT_EQ(seen.row(25).substr(31, 28), "80x25    2 in: you, bob     ");
    EXPECT_EQ(std::string(seen.sauce.title, 6), "Joint ");
    // The page: Bob's cell, none of the marks.
    EXPECT_EQ(seen.page[10 * 80].ch, 'X');
    for (int column = 10; column < 13; ++column) {
        EXPECT_EQ(seen.page[3 * 80 + column], blankCell);
        EXPECT_EQ(seen.page[4 * 80 + column], blankCell);
    }

    // What Bob heard of Ann meanwhile: her chat with her number, her
    // cursor's last place.
    std::vector<std::string> chats;
    std::optional<Cursor> lastCursor;
    for (const Message& message : heard) {
        if (const auto* chat = std::get_if<Chat>(&message); chat && chat->stamp.author == annClient)
            chats.push_back(chat->text);
        if (const auto* at = std::get_if<Cursor>(&message); at && at->stamp.author == annClient) lastCursor = *at;
    }
    EXPECT_EQ(chats, std::vector<std::string>{"hi there"});
    ASSERT_TRUE(lastCursor);
    EXPECT_EQ(lastCursor->column, 3);
    EXPECT_EQ(lastCursor->line, 1u);

    // Bob leaves and Carol comes: the status bar follows.
    bob.client.close();
    Artist carol(dir.path / "carol.xb");
    carol.join(server->port(), "carol", "open sesame", 1);
    takeSnapshot(carol);
    const std::uint32_t later = drawOneCell(carol, 1, 1, 10, 'Y');
    const EditorView after = ann.viewAt(later);
    ASSERT_FALSE(after.screen.empty());
    EXPECT_EQ(after.row(25).substr(31, 28), "80x25    2 in: you, carol   ");
    EXPECT_EQ(after.row(4).substr(10, 3), "   ") << "Bob's handle gone with him";
    EXPECT_EQ(ann.exitCode(), 0);

    ASSERT_TRUE(WIFEXITED(server->stop(SIGTERM)));
    Document saved;
    PictureFileShape shape;
    ASSERT_EQ(readPictureFile(joint.string(), saved, shape), "");
    EXPECT_EQ(pageOf(saved), after.page);
}

// No /PICTURE: the editor lists the server's pictures. Esc ends the start,
// the list printed (first, while this process holds no connection of its
// own that the ending child would count as a leak); Down and Enter open the
// second (the joint), and what is drawn reaches it.
TEST_F(DrawingTogether, ThePictureIsChosenFromTheListWhenNoneIsAsked) {
    const std::string password = "/PASSWORD:" + (dir.path / "password.txt").string();
    EditorProcess carol(server->port(), "carol", "key esc\n", {password});
    EXPECT_EQ(carol.exitCode(), 3);
    std::ifstream out(carol.dir.path / "out.txt");
    const std::string said((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("cannot join the session: the server holds 2 pictures:\n  1  other.xb"), std::string::npos)
        << said;

    EditorProcess ann(server->port(), "ann", "key down\nkey enter\ntext Z\n", {password});
    ASSERT_TRUE(ann.done());
    Artist bob(dir.path / "bob.xb");
    bob.join(server->port(), "bob", "open sesame", 1);
    takeSnapshot(bob);
    EXPECT_EQ(bob.copy.document().cells.line[1][0].ch, 'Z');
    EXPECT_EQ(ann.exitCode(), 0);
}

// The pictures key (Alt+full stop): the editor leaves the picture it drew on for
// another of the server's, without leaving the session; what it drew before
// stays on the first, what it draws after goes to the second.
TEST_F(DrawingTogether, ThePicturesKeySwitchesBetweenTheServedPictures) {
    const std::string password = "/PASSWORD:" + (dir.path / "password.txt").string();
    EditorProcess ann(server->port(), "ann", "text A\nkey alt-period\nkey down\nkey enter\ntext B\n",
                      {password, "/PICTURE:other.xb"});
    ASSERT_TRUE(ann.done());
    Artist first(dir.path / "first.xb"), second(dir.path / "second.xb");
    first.join(server->port(), "first", "open sesame", 0);
    takeSnapshot(first);
    second.join(server->port(), "second", "open sesame", 1);
    takeSnapshot(second);
    const Cell* other = first.copy.document().cells.line[1];
    const Cell* jointLine = second.copy.document().cells.line[1];
    EXPECT_EQ(std::string({static_cast<char>(other[0].ch), static_cast<char>(other[1].ch)}), "A ");
    EXPECT_EQ(std::string({static_cast<char>(jointLine[0].ch), static_cast<char>(jointLine[1].ch)}), " B");
    // The editor's page is the second picture's, nothing of the first on it.
    EXPECT_EQ(ann.viewAt(second.copy.sequence()).page, pageOf(second.copy.document()));
    EXPECT_EQ(ann.exitCode(), 0);
}

// An editor that joins late finds the chat so far above the chat line,
// each line with its time.
TEST_F(DrawingTogether, ALateJoiningEditorFindsTheChatSoFar) {
    Artist ann(dir.path / "ann.xb");
    ann.join(server->port(), "ann", "open sesame", 1);
    ann.client.send(Chat{{}, "hello from before"});
    ASSERT_TRUE(receiveFrom<Chat>(ann, ann.client.welcome().client));
    EditorProcess bob(server->port(), "bob", {"key alt-backquote\n", "key esc\n"},
                      {"/PASSWORD:" + (dir.path / "password.txt").string(), "/PICTURE:2"});
    ASSERT_TRUE(bob.done());
    const EditorView seen = bob.viewNow();
    const int row = seen.rowWith("ann: hello from before");
    ASSERT_NE(row, 0);
    EXPECT_EQ(seen.row(row).find(':'), seen.row(row).find_first_not_of(' ') + 2) << seen.row(row);  // "HH:MM ann: ..."
    bob.goOn();
    ASSERT_TRUE(bob.done());
    EXPECT_EQ(bob.exitCode(), 0);
}

TEST_F(DrawingTogether, JoiningIsRefusedWithTheWrongPasswordOrAPictureNotThere) {
    const std::string port = std::to_string(server->port());
    struct Case {
        std::vector<std::string> options;
        const char* because;
    };
    const Case cases[] = {
        {{"/PASSWORD:" + (dir.path / "wrong.txt").string(), "/PICTURE:2"}, "wrong session password"},
        {{"/PICTURE:2"}, "wrong session password"},
        {{"/PASSWORD:" + (dir.path / "missing.txt").string()}, "cannot read the password file"},
        {{"/PASSWORD:" + (dir.path / "password.txt").string(), "/PICTURE:3"}, "the server holds no picture 3:\n  1  other.xb"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"/JOIN:127.0.0.1:" + port};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        parseCommandLine(arguments);
        const std::string why = joinFromCommandLine();
        EXPECT_NE(why.find(c.because), std::string::npos) << why;
        EXPECT_FALSE(sessionJoined());
    }
    commandLine = CommandLineOptions{};
}

}  // namespace
}  // namespace session
