// File names of any bytes: resolving one never fails or leaves its
// directory, a name that exists exactly is that file, and any legal name is
// written through the one write routine exactly under that name, with no
// temporary file left. Hostile names the tests found are run first.
#include <sys/stat.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include "platform/dos.h"
#include "platform/file_replace.h"

namespace {

namespace fs = std::filesystem;

const char* const kHostileNames[] = {
    "back\\slash.ans", "x\\..\\y.ans", "..\\..\\etc\\passwd", "C:\\PIC.ANS", "C:pic.ans", "*.ans", "?",
    "\x1b]0;PWNED\x07\x1b[2J.xb", "sp ace.ans", "caf\xc3\xa9.ans", "\xff\xfe.bin", "-dash", ".hidden",
    ".pic.ans.tessary-AAAAAA", "A.ANS", "a.ans", "FAILSCRN.BIN",
};

// The scratch directory (the current one from the first call on) with the
// files every name is resolved against.
void prepare() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    std::string pattern = (fs::temp_directory_path() / "tessary-names-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) std::abort();
    for (const char* name : {"a.ans", "A.ANS", "back\\slash.ans"}) std::ofstream(name) << name;
    fs::create_directory("sub");
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool fixture(const std::string& name) {
    return name == "a.ans" || name == "A.ANS" || name == "back\\slash.ans" || name == "sub";
}

void check(const std::string& name, std::span<const std::uint8_t> contents) {
    const std::string resolved = platform::dos::hostPath(name);
    if (exists(name) && resolved != name) std::abort();  // an exact name is that file
    const bool legal = !name.empty() && name.size() <= 255 && name.find('/') == std::string::npos &&
                       name != "." && name != ".." && !exists(name);
    if (!legal || fixture(name)) return;
    using platform::file_replace::Result;
    if (platform::file_replace::replaceWith(name, contents, 0644) != Result::Replaced) std::abort();
    std::ifstream in(name, std::ios::binary);
    const std::string back{std::istreambuf_iterator<char>(in), {}};
    if (back != std::string(contents.begin(), contents.end())) std::abort();
    ::unlink(name.c_str());
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().find(".tessary-") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepare();
    static bool hostileRun = false;
    if (!hostileRun) {
        hostileRun = true;
        for (const char* name : kHostileNames) check(name, std::span<const std::uint8_t>());
    }
    std::string name(reinterpret_cast<const char*>(data), size);
    name = name.substr(0, name.find('\0'));
    check(name, std::span<const std::uint8_t>(data, size));
    return 0;
}
