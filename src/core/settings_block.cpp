#include "core/settings_block.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <span>
#include <string>
#include <system_error>
#include "platform/dos.h"
#include "platform/file_replace.h"

Settings settings;
NameTableEntry nameTable[16];
std::uint8_t functionKeySets[20][10];
std::uint8_t tabStops[160];
std::uint8_t paletteTable[192];
std::uint8_t fontTable[4096];

const std::uint8_t defaultFunctionKeySets[20][10] = {
    {218, 191, 192, 217, 196, 179, 195, 180, 193, 194},
    {201, 187, 200, 188, 205, 186, 204, 185, 202, 203},
    {213, 184, 212, 190, 205, 179, 198, 181, 207, 209},
    {214, 183, 211, 189, 196, 186, 199, 182, 208, 210},
    {197, 206, 216, 215, 232, 233, 155, 156, 153, 239},
    {176, 177, 178, 219, 223, 220, 221, 222, 254, 250},
    {1, 2, 3, 4, 5, 6, 240, 127, 14, 15},
    {24, 25, 30, 31, 16, 17, 18, 29, 20, 21},
    {174, 175, 242, 243, 169, 170, 253, 246, 171, 172},
    {227, 241, 244, 245, 234, 157, 228, 248, 251, 252},
    {224, 225, 226, 229, 230, 231, 235, 236, 237, 238},
    {128, 135, 165, 164, 152, 159, 247, 249, 173, 168},
    {131, 132, 133, 160, 166, 134, 142, 143, 145, 146},
    {136, 137, 138, 130, 144, 140, 139, 141, 161, 158},
    {147, 148, 149, 162, 167, 150, 129, 151, 163, 154},
    {65, 254, 254, 254, 254, 254, 254, 254, 254, 254},
    {66, 254, 254, 254, 254, 254, 254, 254, 254, 254},
    {67, 254, 254, 254, 254, 254, 254, 254, 254, 254},
    {68, 254, 254, 254, 254, 254, 254, 254, 254, 254},
    {69, 254, 254, 254, 254, 254, 254, 254, 254, 254},
};

namespace {

constexpr char kSignature[19] = {'t', 's', 'y', '_', 'v', '0', '.', '2', '0', 'b',
                                 '[', 'd', 'a', 't', 'a', ']', 13, 10, 26};

// The block as last read or created; its end mark and SAUCE record are
// written back unchanged.
SettingsBlock block;
// The block's bytes as they stand where the settings are kept (the
// executable or the per-user file), to write only when they changed.
SettingsBlock stored;
// Where the settings were read from and go back to.
std::string storedPath;
bool storedInUserFile = false;
// Which file the executable's block was read from (or last written into),
// and under which path: the block goes back only into that same file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};
FileIdentity executableIdentity;
std::string identifiedPath;

FileIdentity identityOf(const struct stat& info) { return {info.st_dev, info.st_ino, true}; }
bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

bool validSignature(const SettingsBlock& b) {
    return std::memcmp(b.signature, kSignature, sizeof kSignature) == 0;
}

// The last kSettingsBlockSize bytes of path (the whole file when
// exactly is set, for the per-user file) into b; false when they cannot be read.
bool readBlockFrom(const std::string& path, SettingsBlock& b, bool exactly, FileIdentity* identity = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    (exactly ? info.st_size == kSettingsBlockSize : info.st_size >= kSettingsBlockSize) &&
                    ::pread(fd, &b, kSettingsBlockSize, info.st_size - kSettingsBlockSize) == kSettingsBlockSize;
    if (ok && identity) *identity = identityOf(info);
    ::close(fd);
    return ok;
}

// The executable can take the settings: its permission bits allow writing
// (a copy made read-only on purpose stays as it is, even for root) and the
// user may write it and its directory (for the rename).
bool executableWritable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 0222) == 0) return false;
    const std::string directory = std::filesystem::path(path).parent_path().string();
    return ::access(path.c_str(), W_OK) == 0 && ::access(directory.empty() ? "." : directory.c_str(), W_OK) == 0;
}

// The executable as a real path. After the first write the running program's
// own link names a deleted file, while the settings live on in the file that
// replaced it under the same name.
std::string executablePath() {
    std::string path = platform::dos::ownExecutable();
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.resize(path.size() - deleted.size());
    std::error_code error;
    auto real = std::filesystem::canonical(path, error);
    return error ? path : real.string();
}

// After a write: the file now under path is the program's own.
void rememberProgramFile(const std::string& path) {
    struct stat info {};
    executableIdentity = ::stat(path.c_str(), &info) == 0 ? identityOf(info) : FileIdentity{};
    identifiedPath = path;
}

std::string systemReason() { return std::generic_category().message(errno); }

// The program file open for reading, its size in size, when it is still the
// file the settings were read from and still ends in a settings block; else
// -1 and why not in reason.
int openOwnProgram(const std::string& path, off_t& size, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = systemReason();
        return -1;
    }
    struct stat info {};
    SettingsBlock last;
    // A path whose file was never read here (tests naming another copy) has
    // only its signature to show.
    if (::fstat(fd, &info) != 0 || (path == identifiedPath && !sameFile(identityOf(info), executableIdentity))) {
        reason = "the program file was replaced while Tessary ran";
    } else if (info.st_size >= kSettingsBlockSize) {
        const ssize_t got = ::pread(fd, &last, kSettingsBlockSize, info.st_size - kSettingsBlockSize);
        if (got < 0) reason = systemReason();
        else if (got != kSettingsBlockSize || !validSignature(last)) reason = "the program file holds no settings block";
    } else {
        reason = "the program file holds no settings block";
    }
    if (!reason.empty()) {
        ::close(fd);
        return -1;
    }
    size = info.st_size;
    return fd;
}

// Writes a new file beside path and renames it over path, so a running
// program can be replaced and a failed write leaves path as it was: the first
// keep bytes of the file open as source (none when source is -1), copied a
// block at a time, then the block's bytes. False when the new file cannot be
// created; failures after that are run-time errors.
bool replaceFile(const std::string& path, int source, off_t keep, mode_t mode) {
    using platform::file_replace::Result;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(&block), kSettingsBlockSize);
    const Result result =
        source < 0 ? platform::file_replace::replaceWith(path, bytes, mode)
                   : platform::file_replace::replaceWithCopy(path, source, static_cast<std::uint64_t>(keep), bytes, mode);
    if (result == Result::Failed)
        throw std::system_error(errno, std::generic_category(), "writing the settings block into " + path);
    return result == Result::Replaced;
}

// As replaceFile, closing source however it ends.
bool replaceFileFrom(const std::string& path, int source, off_t keep, mode_t mode) {
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{source};
    return replaceFile(path, source, keep, mode);
}

void copyLiveCopiesIntoBlock() {
    std::memcpy(block.signature, kSignature, sizeof kSignature);
    block.settings = settings;
    block.editorState = editorState;
    std::memcpy(block.nameTable, nameTable, sizeof nameTable);
    std::memcpy(block.functionKeySets, functionKeySets, sizeof functionKeySets);
    std::memcpy(block.tabStops, tabStops, sizeof tabStops);
    std::memcpy(block.paletteTable, paletteTable, sizeof paletteTable);
    std::memcpy(block.fontTable, fontTable, sizeof fontTable);
}

void padded(char* field, std::size_t size, const char* text) {
    std::memset(field, ' ', size);
    std::memcpy(field, text, std::min(size, std::strlen(text)));
}

void putDigits(char* out, int value, int width) {
    value = std::abs(value);
    for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

std::string userSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return {};
        base = std::filesystem::path(home) / ".config";
    }
    return (base / "tessary" / "settings").string();
}

std::string settingsLocation() { return storedPath.empty() ? executablePath() : storedPath; }

bool readSettingsBlock() {
    const std::string executable = executablePath();
    if (!readBlockFrom(executable, block, false, &executableIdentity) || !validSignature(block)) return false;
    identifiedPath = executable;
    storedPath = executable;
    storedInUserFile = false;
    // A user's own settings, kept when the executable could not take them,
    // come after the executable's block.
    const std::string user = userSettingsPath();
    SettingsBlock own;
    if (!user.empty() && readBlockFrom(user, own, true) && validSignature(own)) {
        block = own;
        storedPath = user;
        storedInUserFile = true;
    }
    stored = block;

    settings = block.settings;
    // The page count bounds the page tables: a damaged or hand-edited block
    // outside 1..9 gets the default.
    if (settings.xmsPages < 1 || settings.xmsPages > kMaxPages) settings.xmsPages = defaultSettings().xmsPages;
    editorState = block.editorState;
    std::memcpy(nameTable, block.nameTable, sizeof nameTable);
    std::memcpy(functionKeySets, block.functionKeySets, sizeof functionKeySets);
    std::memcpy(tabStops, block.tabStops, sizeof tabStops);
    std::memcpy(paletteTable, block.paletteTable, sizeof paletteTable);
    std::memcpy(fontTable, block.fontTable, sizeof fontTable);
    return true;
}

void resetSettingsBlock() {
    block = SettingsBlock{};
    stored = SettingsBlock{};
    storedPath.clear();
    storedInUserFile = false;
    executableIdentity = FileIdentity{};
    identifiedPath.clear();
}

bool settingsBlockChanged() {
    copyLiveCopiesIntoBlock();
    const bool storedHere =
        !storedPath.empty() && storedPath == (storedInUserFile ? userSettingsPath() : executablePath());
    return !storedHere || std::memcmp(&block, &stored, kSettingsBlockSize) != 0;
}

bool settingsInUserFile() { return storedInUserFile; }

std::string writeSettingsBlock() {
    if (!settingsBlockChanged()) return {};
    const std::string path = executablePath();
    struct stat info {};
    if (!storedInUserFile && ::stat(path.c_str(), &info) != 0) return systemReason();
    if (!storedInUserFile && executableWritable(path)) {
        // Only into the file the settings came from, still holding its block
        // (an upgrade may have put another program under the name). The
        // program's bytes are copied into the new file as they stand, and
        // only the block's bytes are written after them.
        off_t size = 0;
        std::string reason;
        const int program = openOwnProgram(path, size, reason);
        if (program < 0) return reason;
        if (!replaceFileFrom(path, program, size - kSettingsBlockSize, info.st_mode)) return path + ": " + systemReason();
        rememberProgramFile(path);
        storedPath = path;
    } else {
        // The executable stays as it is: the block's bytes go to the user's file.
        const std::string user = userSettingsPath();
        if (user.empty()) return "the program file is read-only and no home directory is known";
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(user).parent_path(), error);
        if (!replaceFile(user, -1, 0, 0600))
            return user + ": " + (error ? error.message() : systemReason());
        storedPath = user;
        storedInUserFile = true;
    }
    stored = block;
    return {};
}

Settings defaultSettings() {
    Settings defaults;
    defaults.defaultFileMask.set("*.*");
    defaults.extAnsi.set("ANS");
    defaults.extAscii.set("TXT");
    defaults.extBinary.set("BIN");
    defaults.extArtworx.set("ADF");
    defaults.extIcedraw.set("IDF");
    defaults.extPcboard.set("PCB");
    defaults.extPipecode.set("AN1");
    defaults.extPascal.set("PAS");
    defaults.extC.set("H");
    defaults.extAssembler.set("ASM");
    defaults.extPalette.set("PAL");
    defaults.extFont.set("FNT");
    defaults.defaultAuthor.set("VORNMALEK");
    defaults.defaultGroup.set("KELPO");
    return defaults;
}

void useDefaultSettings() {
    settings = defaultSettings();
    editorState = EditorState{};
    for (int i = 1; i <= 16; ++i) {
        nameTable[i - 1] = NameTableEntry{};
        nameTable[i - 1].name.set("quillfern");
        nameTable[i - 1].value = 17000 - 1000 * i;
        nameTable[i - 1].word = 0;
        nameTable[i - 1].flag = 1;
    }
    std::memcpy(functionKeySets, defaultFunctionKeySets, sizeof functionKeySets);
    for (int column = 1; column <= 160; ++column) tabStops[column - 1] = (column % 8 == 1) ? 1 : 0;
}

bool createSettingsBlock(const std::uint8_t* palette, const std::uint8_t* font) {
    block = SettingsBlock{};
    useDefaultSettings();
    std::memcpy(paletteTable, palette, sizeof paletteTable);
    std::memcpy(fontTable, font, sizeof fontTable);
    copyLiveCopiesIntoBlock();

    const std::string path = executablePath();
    struct stat info {};
    mode_t mode = 0755;
    off_t programSize = 0;
    int program = -1;
    if (::stat(path.c_str(), &info) == 0) {
        mode = info.st_mode;
        program = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (program < 0 || ::fstat(program, &info) != 0) {
            if (program >= 0) ::close(program);
            return false;
        }
        programSize = info.st_size;
    }

    block.endMark = 26;
    block.sauce = SauceRecord{};
    padded(block.sauce.title, sizeof block.sauce.title, "Tessary v0.20Beta");
    padded(block.sauce.author, sizeof block.sauce.author, "VORNMALEK");
    padded(block.sauce.group, sizeof block.sauce.group, "KELPO");
    const platform::dos::Date date = platform::dos::today();
    putDigits(block.sauce.date, date.year, 4);
    putDigits(block.sauce.date + 4, date.month, 2);
    putDigits(block.sauce.date + 6, date.day, 2);
    block.sauce.fileSize = static_cast<std::uint32_t>(programSize + kSettingsBlockSize - 128);
    block.sauce.dataType = 8;
    block.sauce.fileType = 0;

    if (!(program < 0 ? replaceFile(path, -1, 0, mode) : replaceFileFrom(path, program, programSize, mode)))
        return false;
    rememberProgramFile(path);
    stored = block;
    storedPath = path;
    storedInUserFile = false;
    return true;
}
