/*
 * Checks that saveWriterFor gives a writer for formats 0 and 2 to 20, none for format 1 or Ask,
 * and that each writer's extension names the expected settings entry.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "save_fixture.h"

namespace {

using SaveWriters = SaveFixture;

// The save dialog takes each format's default extension from this table.
TEST_F(SaveWriters, EveryFormatHasItsWriterAndExtension) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "ANS"},  {2, "TXT"},  {3, "BIN"},  {4, "PAL"},  {5, "FNT"},  {6, "ADF"},  {7, "PCB"},
        {8, "AN1"},  {9, "ASM"},  {10, "ASM"}, {11, "ASM"}, {12, "ASM"}, {13, "PAS"}, {14, "PAS"},
        {15, "PAS"}, {16, "PAS"}, {17, "H"},   {18, "H"},   {19, "H"},   {20, "H"},
    };
    for (const auto& [number, extension] : cases) {
        const SaveWriter* writer = saveWriterFor(static_cast<SaveFormat>(number));
        ASSERT_NE(writer, nullptr) << number;
        // The writer's extension is a member pointer, so its text comes from the fixture's
        // settings object.
        EXPECT_EQ((settings.*writer->extension).str(), extension) << number;
    }
    EXPECT_EQ(saveWriterFor(static_cast<SaveFormat>(1)), nullptr);
    EXPECT_EQ(saveWriterFor(SaveFormat::Ask), nullptr);
}

}  // namespace
