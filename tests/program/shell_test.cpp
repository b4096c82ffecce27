#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include "console/menu.h"
#include "console/notices.h"
#include "core/page_store.h"
#include "loading/browser_list.h"
#include "platform/heap.h"
#include "platform/hosts/headless_host.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "platform/xms.h"
#include "program/dos_shell.h"
#include "program/program_files.h"
#include "program/reset_all.h"

namespace {

using namespace test_files;

// The shell gives the canvas memory to the child program and takes the page
// back afterwards, cells and view included.
TEST(ShellTest, CanvasAndPoolComeBackAfterTheShell) {
    TempDir dir;
    const fs::path shell = dir.path / "shell.sh";
    {
        std::ofstream out(shell);
        out << "#!/bin/sh\necho \"$@\" > '" << (dir.path / "ran").string() << "'\n";
    }
    fs::permissions(shell, fs::perms::owner_all);
    ::setenv("COMSPEC", shell.c_str(), 1);

    platform::resetMachine();
    resetAll();
    allocateCanvas(80, 1000);
    clearCanvas();
    allocateBrowserPool();
    ASSERT_TRUE(allocatePages(3));
    xmsPagesActive = true;
    for (int page = 1; page <= 3; ++page) storePage(page, true);
    canvasCell(3, 700) = Cell{'S', 0x2A};
    viewport = Viewport{0, 690, 3, 10};

    platform::setHost(platform::makeHeadlessHost({}));
    shellToDos();
    platform::setHost(nullptr);

    EXPECT_TRUE(fs::exists(dir.path / "ran"));
    EXPECT_EQ(readBytes(dir.path / "ran"), std::vector<char>{'\n'}) << "no parameters";
    EXPECT_EQ(platform::video::cellAt(0, 0).ch, '(');
    EXPECT_EQ(canvasCell(3, 700), (Cell{'S', 0x2A}));
    EXPECT_EQ(canvasCell(4, 700), blankCell);
    EXPECT_EQ(viewport.scrollY, 690);
    EXPECT_EQ(viewport.cursorX, 3);
    EXPECT_EQ(canvasLines, 1000);
    EXPECT_TRUE(browserPoolAllocated());

    ::unsetenv("COMSPEC");
    freePages(3);
    freeBrowserPool();
    freeCanvas();
    platform::resetMachine();
    resetAll();
}

// A shell that cannot be started is told on the message row once the editor
// is back, and the line the shell would have seen says "exit" as a Linux
// shell takes it.
TEST(ShellTest, AShellThatCannotStartIsTold) {
    TempDir dir;
    const std::string missing = (dir.path / "no-such-shell").string();
    ::setenv("COMSPEC", missing.c_str(), 1);
    platform::resetMachine();
    resetAll();
    allocateCanvas(80, 100);
    clearCanvas();

    platform::setHost(platform::makeHeadlessHost({}));
    shellToDos();
    platform::setHost(nullptr);
    ::unsetenv("COMSPEC");

    std::string firstRow;
    for (int x = 0; x < 23; ++x) firstRow += static_cast<char>(platform::video::cellAt(x, 0).ch);
    EXPECT_EQ(firstRow, "(Type \"exit\" to return)");
    ASSERT_TRUE(showWaitingNotice());
    std::string line;
    for (int x = 0; x < 80; ++x) line += static_cast<char>(platform::video::cellAt(x, secondPromptRow() - 1).ch);
    EXPECT_NE(line.find("could not be started: no such program"), std::string::npos) << line;
    EXPECT_NE(line.find("no-such-shell"), std::string::npos) << line;

    freeCanvas();
    platform::resetMachine();
    resetAll();
}

// A window stays up while the shell runs in the terminal the program was
// started from, and says so.
TEST(ShellTest, TheWindowSaysWhereTheShellRuns) {
    struct WindowLike : platform::Host {
        void present() override {}
        void poll(int) override {}
        bool childShownHere() const override { return false; }
    };
    ::setenv("COMSPEC", "/bin/true", 1);
    platform::resetMachine();
    resetAll();
    platform::setHost(std::make_unique<WindowLike>());
    shellToDos();
    platform::setHost(nullptr);
    ::unsetenv("COMSPEC");
    std::string secondRow;
    for (int x = 0; x < 80; ++x) secondRow += static_cast<char>(platform::video::cellAt(x, 1).ch);
    EXPECT_EQ(secondRow.substr(0, 76), "The shell runs in the terminal Tessary was started from; this window waits. ");
    EXPECT_FALSE(showWaitingNotice()) << "the shell ran";
    platform::resetMachine();
    resetAll();
}

}  // namespace
