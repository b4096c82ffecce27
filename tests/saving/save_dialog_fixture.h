#pragma once
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "platform/file_replace.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "saving/save_dialog.h"

// The dialog on the emulated screen with its keys from a script, in a private
// current directory.
class SaveDialogTest : public ArtFixture {
protected:
    std::filesystem::path previousDirectory;

    void SetUp() override {
        ArtFixture::SetUp();
        settings.addEofChar = 0;
        settings.fileExistsAction = 0;
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }

    void TearDown() override {
        platform::file_replace::setFaultHook(nullptr);
        platform::setHost(nullptr);
        std::filesystem::current_path(previousDirectory);
        ArtFixture::TearDown();
    }

    // How the last dialog ended.
    SaveOutcome outcome = SaveOutcome::Cancelled;

    // Runs the dialog on the request and the script; every event of the
    // script must be used. True once a file name was accepted.
    bool dialog(const SaveRequest& request, const std::string& script) {
        std::istringstream in(script);
        platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
        outcome = saveDialog(request);
        auto* host = dynamic_cast<platform::HeadlessHost*>(platform::host());
        EXPECT_EQ(host->remaining() + static_cast<std::size_t>(platform::keyboard::buffered()), 0u)
            << "keys left over: " << script;
        return outcome != SaveOutcome::Cancelled;
    }

    // Saves the whole page as ANSI without screen preparation under the typed name.
    bool saveAnsi(const std::string& typedName) {
        return dialog(prepareWholePageSave(), "key enter\nkey enter\ntext " + typedName + "\nkey enter\nkey space\n");
    }

    // Drawn on the page: the picture grows to take it in, as drawing past its edge does.
    static void put(int column, int line, const std::string& text, std::uint8_t attr = 7) {
        for (char ch : text) {
            canvasCell(column, line) = Cell{static_cast<std::uint8_t>(ch), attr};
            if (canvasCell(column, line) != blankCell) editorPage.growPicture(column, line);
            ++column;
        }
    }

    // Screen row y as text, trailing blanks cut (character 0 shows as a blank).
    static std::string rowText(int y) {
        std::string text;
        for (int x = 0; x < 80; ++x) {
            const std::uint8_t ch = platform::video::cellAt(x, y - 1).ch;
            text += ch == 0 ? ' ' : static_cast<char>(ch);
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    static std::string firstPromptText() { return rowText(layout.bottomRow - 1); }
    static std::string resultText() { return rowText(layout.bottomRow); }

    // Names in the directory (hidden temporary files included), sorted.
    std::vector<std::string> filesIn(const std::filesystem::path& where) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(where)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

