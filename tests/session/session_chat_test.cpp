// The session's chat kept: the last lines for an artist who joins later, and
// the chat log beside the picture, rotated like the backups.
#include <signal.h>
#include <gtest/gtest.h>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>
#include "session/chat_log.h"
#include "session/session_fixture.h"
#include "temporary_directory.h"

namespace session {
namespace {

// A missing file gives an empty vector; newlines are stripped.
std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SessionChat, ALateJoinerGetsTheLastFiftyLinesWithTheirTimes) {
    TemporaryDirectory dir;
    const fs::path picture = dir.path / "joint.xb";
    ServerProcess server({picture.string()});
    ASSERT_NE(server.port(), 0);
    // The past-chat times are checked between this reading and the one after bob joins, so no
    // fixed clock is needed.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));

    SessionClient ann;
    ASSERT_EQ(ann.connect("127.0.0.1", server.port(), "ann"), "");
    constexpr int kSaid = 55;
    for (int i = 0; i < kSaid; ++i) ann.send(Chat{{}, "line " + std::to_string(i)});
    ann.send(Chat{{}, "/who"});  // a command is no chat line
    // Only ann's own lines coming back with a non-zero author are counted, so all 55 have reached
    // the server before bob joins.
    for (int echoed = 0; echoed < kSaid;) {
        const std::optional<Message> message = ann.receive();
        ASSERT_TRUE(message) << ann.closeReason();
        echoed += std::holds_alternative<Chat>(*message) && std::get<Chat>(*message).stamp.author != 0;
    }

    SessionClient bob;
    ASSERT_EQ(bob.connect("127.0.0.1", server.port(), "bob"), "");
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    std::vector<PastChat> past;
    // Everything for a joiner comes before the Join of a later artist.
    SessionClient cid;
    ASSERT_EQ(cid.connect("127.0.0.1", server.port(), "cid"), "");
    for (;;) {
        const std::optional<Message> message = bob.receive();
        ASSERT_TRUE(message) << bob.closeReason();
        if (const auto* line = std::get_if<PastChat>(&*message)) past.push_back(*line);
        if (std::holds_alternative<Join>(*message) && std::get<Join>(*message).handle == "cid") break;
    }
    ASSERT_EQ(past.size(), kPastChatLines);
    for (std::size_t i = 0; i < past.size(); ++i) {
        EXPECT_EQ(past[i].text, "line " + std::to_string(i + kSaid - kPastChatLines));
        EXPECT_EQ(past[i].handle, "ann");
        EXPECT_GE(past[i].time, before);
        EXPECT_LE(past[i].time, after);
    }

    // The log is read only after the server has exited on SIGTERM; it holds all 55 lines, not just
    // the kept fifty, and the slash command never appears in it.
    server.stop(SIGTERM);
    const std::vector<std::string> log = linesOf(chatLogPath(picture.string()));
    ASSERT_EQ(log.size(), static_cast<std::size_t>(kSaid));
    EXPECT_TRUE(log.front().ends_with(" ann: line 0")) << log.front();
    EXPECT_EQ(log.back(), chatLogLine(past.back()));
}

TEST(SessionChat, TheLogRotatesKeepingTheLastOnes) {
    TemporaryDirectory dir;
    const std::string picture = (dir.path / "a.ans").string();
    const std::string log = chatLogPath(picture);
    // Each round appends to the log and moves it to .1, shifting .1 to .2; keeping 2 drops "one"
    // in the third round, and time 0 is written as the epoch date.
    rotateChatLog(picture, 2);  // no log: nothing
    for (const char* text : {"one", "two", "three"}) {
        ASSERT_TRUE(appendChatLog(picture, PastChat{0, "ann", text}));
        rotateChatLog(picture, 2);
        rotateChatLog(picture, 2);  // an empty or missing log is not rotated
    }
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(linesOf(log + ".1"), std::vector<std::string>{"1970-01-01 00:00:00 ann: three"});
    EXPECT_EQ(linesOf(log + ".2"), std::vector<std::string>{"1970-01-01 00:00:00 ann: two"});
    EXPECT_FALSE(fs::exists(log + ".3"));
}

}  // namespace
}  // namespace session
