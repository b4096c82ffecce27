#include "web/web_wording.h"

#include <gtest/gtest.h>

#include <string>

#include "console/pipe_text.h"

namespace {

// The file browser's folder line names the browser's storage, never a drive.
TEST(WebWording, FoldersAreTheBrowsersStorage) {
    const struct {
        const char* dos;
        const char* shown;
    } cases[] = {
        {"C:\\home\\web_user\\pictures\\", "Browser storage\\"},
        {"C:\\home\\web_user\\pictures\\old\\", "Browser storage\\old\\"},
        {"C:\\home\\web_user\\", "Browser storage (home)\\"},
        {"C:\\home\\web_user\\.local\\", "Browser storage (home)\\.local\\"},
        {"C:\\tmp\\", "Not stored: \\tmp\\"},
        {"C:\\", "Not stored: \\"},
    };
    for (const auto& c : cases) EXPECT_EQ(web::wording(Wording::Directory, c.dos), c.shown) << c.dos;
}

// The settings are kept in the browser's storage; /MAX, which the page
// cannot be given, is never offered.
TEST(WebWording, NoProgramFileAndNoOptions) {
    const std::string settings = web::wording(Wording::SettingsPlace, "|04Settings saved |07in the program file |15/x");
    EXPECT_EQ(pipeToCells(settings).size(), std::string("Settings saved in this browser's storage.").size());
    EXPECT_EQ(settings.find("program file"), std::string::npos);
    EXPECT_EQ(web::wording(Wording::RoomForMore, " |07/MAX gives room for more|08."), "");
    EXPECT_EQ(web::wording(Wording::MoreLines, " |08(|07/MAX gives more lines|08)"), "");
    EXPECT_EQ(pipeToCells(web::wording(Wording::ShellFailed, "|04The shell |15/bin/sh |04could not be started")).size(),
              std::string("A web page starts no shell or other programs.").size());
}

// A connection's end in words, short enough for "Session lost: WHY (the
// picture stays; trying again)" on one row of 80.
TEST(WebWording, ConnectionEndsInWords) {
    EXPECT_EQ(web::connectionEndedText(1000), "closed");
    EXPECT_EQ(web::connectionEndedText(1006), "the server or network went away");
    EXPECT_EQ(web::connectionEndedText(4321), "the connection ended");
    const std::size_t around = std::string("Session lost:  (the picture stays; trying again)").size();
    for (int code = 1000; code <= 1015; ++code) {
        const std::string why = web::connectionEndedText(code);
        EXPECT_LE(around + why.size(), 80u) << code;
        EXPECT_EQ(why.find("code"), std::string::npos) << code;
        EXPECT_EQ(why.find("1"), std::string::npos) << code;
    }
}

}  // namespace
