#pragma once
#include <gtest/gtest.h>
#include <string>
#include "platform/dos.h"
#include "saving/save_context.h"
#include "art_fixture.h"

// What write(save) writes to a save of the file at path, which it must take whole.
template <class Write>
std::string writtenFile(const std::string& path, Write write) {
    SaveContext save;
    save.handle = platform::dos::create(path);
    write(save);
    platform::dos::close(save.handle);
    EXPECT_FALSE(save.writeFailed);
    return ArtFixture::readFile(path);
}
