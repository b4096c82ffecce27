// Two editors joined to the real server on the loopback address, each in a
// process of its own with a scripted headless display, drawing over the same
// cells at once.
#include <gtest/gtest.h>
#include "program/batch_convert.h"
#include "session/editor_process.h"

namespace session {
namespace {

TEST(JoinedSession, TwoEditorsDrawingOverTheSameCellsEndWithTheServersPicture) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "joint.xb";
    ServerProcess server({"/SAVE:0", file.string()});
    ASSERT_NE(server.port(), 0);

    // Typing over each other's line, a colour change, a line drawn, a
    // block copied over the other's text, and undo.
    EditorProcess ann(server.port(), "ann",
                      "text Ann was here and here\n"
                      "key home\nkey down\ntext second line by ann\n"
                      "key ctrl-z\nkey up\nkey up\n"
                      "key alt-b\nkey right\nkey right\nkey right\nkey down\nkey c\nkey down\nkey down\nkey enter\n");
    EditorProcess bob(server.port(), "bob",
                      "key down\ntext Bob draws on the second line\n"
                      "key home\nkey up\ntext BOB\n"
                      "key down\nkey down\nkey down\ntext fourth\n");
    ASSERT_TRUE(ann.done());
    ASSERT_TRUE(bob.done());

    // Both have drawn and the server has taken it all: its picture now.
    Artist observer(dir.path / "observer.xb");
    observer.join(server.port(), "observer");
    for (std::optional<Message> part; !std::holds_alternative<Sauce>(*part);) {
        part = observer.client.receive();
        ASSERT_TRUE(part) << observer.client.closeReason();
        observer.take(*part);
    }
    const std::uint32_t sequence = observer.copy.sequence();
    ASSERT_GT(sequence, 0u);
    const std::vector<Cell> serverPage = pageOf(observer.copy.document());

    EXPECT_EQ(ann.viewAt(sequence).page, serverPage);
    EXPECT_EQ(bob.viewAt(sequence).page, serverPage);
    EXPECT_EQ(ann.exitCode(), 0);
    EXPECT_EQ(bob.exitCode(), 0);

    ASSERT_TRUE(WIFEXITED(server.stop(SIGTERM)));
    Document saved;
    PictureFileShape shape;
    ASSERT_EQ(readPictureFile(file.string(), saved, shape), "");
    EXPECT_EQ(pageOf(saved), serverPage);
    EXPECT_NE(serverPage[0], blankCell) << "nothing was drawn";
}

}  // namespace
}  // namespace session
