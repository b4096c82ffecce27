#pragma once
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

// A fresh, empty directory under the system's temporary directory, removed
// with everything in it (read-only parts included) when it goes.
struct TemporaryDirectory {
    std::filesystem::path path;
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessary-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
        path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
};

// A test fixture that runs each test inside a fresh, empty directory (the
// current directory meanwhile) and removes it afterwards.
class TemporaryDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        directory_.emplace();
        std::filesystem::current_path(directory_->path);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        directory_.reset();
    }

    const std::filesystem::path& directory() const { return directory_->path; }

    static void writeFile(const std::filesystem::path& path, const std::string& content = {}) {
        std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // Whole, in one read (a program copy is a hundred megabytes in the
    // sanitizer build).
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in.tellg();
        if (!in || size < 0) return {};
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }

private:
    std::filesystem::path previous_;
    std::optional<TemporaryDirectory> directory_;
};
