#pragma once
#include <cstring>
#include <string>
#include "core/settings_block.h"
#include "editing/dialog_fixture.h"
#include "platform/dos.h"
#include "program/program_files.h"

// The settings dialogs run against a copy of the built program, whose
// settings block they write when they are left.
class SettingsDialogTest : public DialogTest {
protected:
    test_files::TempDir dir;
    std::filesystem::path program;

    void SetUp() override {
        DialogTest::SetUp();
        program = test_files::copyProgram(dir.path);
        platform::dos::setOwnExecutable(program.string());
    }
    void TearDown() override {
        platform::dos::setOwnExecutable("");
        DialogTest::TearDown();
    }

    SettingsBlock blockOnDisk() const {
        const auto bytes = test_files::readBytes(program);
        SettingsBlock block;
        std::memcpy(&block, bytes.data() + bytes.size() - kSettingsBlockSize, kSettingsBlockSize);
        return block;
    }

    // Runs a dialog on the fed keys; it must return before they run out.
    void run(void (*dialog)()) {
        try {
            dialog();
        } catch (const platform::HostClosed&) {
            ADD_FAILURE() << "the dialog was still waiting when the keys ran out";
        }
    }

    // The screen as the dialog showed it while waiting for its last key.
    const std::vector<Cell>& lastScreen() const { return feeder->screens.back(); }
};
