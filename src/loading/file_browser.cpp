#include "loading/file_browser.h"
#include <algorithm>
#include <optional>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/host_wording.h"
#include "console/keyboard_input.h"
#include "console/packed_image.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/browser_list.h"
#include "loading/file_preview.h"
#include "loading/sauce.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/video.h"

namespace {

namespace dos = platform::dos;

constexpr int kCellWidth = 16;       // screen columns per list column
constexpr int kNameCells = 14;       // cells of a name in the list
constexpr int kFirstListRow = 7;
constexpr int kNameColumn = 13;      // the name line
constexpr int kNameRow = 25;
constexpr int kNameField = 68;  // to the end of the row
constexpr std::size_t kMaxTypedName = 255;
constexpr std::size_t kMaxMaskPattern = 12;
constexpr std::uint8_t kFiller = 250;
constexpr std::uint8_t kSelectedColour = 0x7F;
constexpr std::uint8_t kStandIn = 168;  // "¿": a character code page 437 lacks

std::string directory;  // drive, current directory and "\"
std::string typedName;  // as the file system names it (UTF-8)
bool nameFromList = false;
// The SAUCE record of the highlighted file, shown in the panel.
std::optional<SauceRecord> selectedSauce;

enum class Outcome { Stay, Chosen, Left };

bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A name as the screen shows it: code page 437 where it has the character.
std::string shown(std::string_view name) { return platform::cp437::fromUtf8(name, kStandIn); }

// Masks compare ASCII letters without case; other bytes stay as they are
// (the upper case of code page 437 would change UTF-8 bytes).
std::string maskCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A typed code goes onto the name line as the file system's UTF-8.
void appendTyped(std::uint8_t code) {
    if (code < 0x80) typedName += static_cast<char>(code);
    else platform::cp437::appendUtf8(typedName, code);
}

// Backspace takes the last character, all of its UTF-8 bytes.
void removeLastCharacter() {
    for (int continuation = 0; !typedName.empty() && continuation < 3 &&
                               (static_cast<std::uint8_t>(typedName.back()) & 0xC0) == 0x80;
         ++continuation)
        typedName.pop_back();
    if (!typedName.empty()) typedName.pop_back();
}

std::string withSeparator(std::string path) {
    if (path.empty() || !isSeparator(path.back())) path += '\\';
    return path;
}

std::string dosDirectory() {
    return hostWording(Wording::Directory,
                       std::string(1, dos::currentDrive()) + ":" + withSeparator(dos::currentDirectory()));
}

void probeSelected() {
    selectedSauce.reset();
    const BrowserEntry* entry = selectedBrowserEntry();
    if (settings.showSauceDescriptions && entry) selectedSauce = probeSauce(std::string(entry->nameText()));
}

void scan() {
    scanDirectory();
    nameFromList = false;
    typedName.clear();
    probeSelected();
}

void rescanFromTheTop() {
    selectFirstEntry();
    scan();
}

// Drawing.

void put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    platform::video::textMemory()[(row - 1) * platform::video::kColumns + column - 1] = Cell{ch, attr};
}

void rule(int row) { writeAt(1, row, 8, std::string(80, '\xC4')); }

void drawFrame() {
    platform::video::clearScreen(7);
    drawBrowserBanner();
    for (int row : {6, 19, 21, 24}) rule(row);
    writeAt(1, 22, 7, "Title  :");
    writeAt(47, 22, 7, "Size :");
    writeAt(1, 23, 7, "Author :");
    writeAt(32, 23, 7, "Group :");
    writeAt(62, 23, 7, "Attr :");
    writeAt(1, 25, 7, "File Name :");
}

// A list cell: a space and the name in 14 cells, a longer name cut with a mark.
void drawListCell(int column, int row) {
    const int x = column * kCellWidth + 1;
    const int y = row + kFirstListRow - 1;
    const int number = column * kListRows + listTop + row;
    if (number > entryCount) {
        writeAt(x, y, 3, std::string(kNameCells + 1, ' '));
        return;
    }
    const BrowserEntry& entry = browserEntries[number];
    const std::uint8_t attr =
        number == selectedEntry ? kSelectedColour : (entry.attributes & dos::Archive) ? 7 : 15;
    const std::string name = shown(entry.nameText());
    writeAt(x, y, attr, " " + fitText(name, kNameCells));
    if (name.size() > kNameCells) put(x + kNameCells, y, kCutMark, attr);
}

// A panel value in colour 14 with the rest of its field filled with dots.
void drawField(int column, int row, int width, std::string_view value) {
    const std::string shown = fitText(value, width);
    const int used = static_cast<int>(std::min<std::size_t>(value.size(), static_cast<std::size_t>(width)));
    writeAt(column, row, 14, shown.substr(0, static_cast<std::size_t>(used)));
    for (int i = used; i < width; ++i) put(column + i, row, kFiller, 8);
}

void drawPanel() {
    const BrowserEntry* entry = selectedBrowserEntry();
    std::string title, size, author, group;
    if (entry) {
        const bool sauceShown = settings.showSauceDescriptions && selectedSauce;
        if (entry->attributes & dos::Directory) title = "Directory";
        else if (!settings.showSauceDescriptions) title = "Disabled";
        else if (selectedSauce) title = sauceFieldText(selectedSauce->title);
        else title = "Untitled";
        if (settings.showFileInfo) size = numberText(static_cast<std::int32_t>(entry->size));
        if (sauceShown) {
            author = sauceFieldText(selectedSauce->author);
            group = sauceFieldText(selectedSauce->group);
        }
    }
    drawField(10, 22, 35, title);
    drawField(54, 22, 9, size);
    drawField(10, 23, 20, author);
    drawField(40, 23, 20, group);
    constexpr char kLetters[] = "RHSVDA";
    if (settings.showFileInfo && entry) {
        for (int bit = 0; bit < 6; ++bit) {
            if (entry->attributes & (1 << bit)) put(69 + bit, 23, static_cast<std::uint8_t>(kLetters[bit]), 14);
            else put(69 + bit, 23, kFiller, 8);
        }
        put(75, 23, ' ', 7);  // the sixth dot of the other form
    } else {
        writeAt(69, 23, 7, " ");
        for (int i = 0; i < 6; ++i) put(70 + i, 23, kFiller, 8);
    }
}

// Text in a field of width cells; a longer text shows its end after a mark.
void drawScrolled(int column, int row, int width, std::uint8_t attr, std::string_view text) {
    if (text.size() <= static_cast<std::size_t>(width)) {
        writeAt(column, row, attr, fitText(text, width));
        return;
    }
    put(column, row, kLeadMark, 8);
    writeAt(column + 1, row, attr, text.substr(text.size() - static_cast<std::size_t>(width - 1)));
}

void drawList() {
    for (int column = 0; column < kListColumns; ++column)
        for (int row = 1; row <= kListRows; ++row) drawListCell(column, row);
    drawScrolled(1, 20, 80, 15, shown(directory + currentFileMask));
    drawPanel();
}

// The name line with the cursor after the text (on the field's last cell
// when the text fills it).
void drawNameLine() {
    const std::string text = shown(typedName);
    drawScrolled(kNameColumn, kNameRow, kNameField, 15, text);
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), kNameField - 1));
    placeCursor(kNameColumn + length, kNameRow);
}

void openScreen() {
    platform::video::setMode(3);
    setIceColours(true);
    showCursor(false);
    drawFrame();
    platform::video::setSpareRow(0);  // the banner's top edge
    drawList();
    showCursor(true);
}

// Accepting the name line.

Outcome acceptTypedName(std::string& chosen) {
    if (typedName.empty()) {
        if (const BrowserEntry* entry = selectedBrowserEntry()) typedName = entry->nameText();
    }
    if (typedName.size() == 2 && typedName[1] == ':' && isLetter(typedName[0]))
        typedName = typedName.substr(0, 2) + dos::currentDirectory();
    if (typedName.size() > 3 && typedName.find_first_of("\\/") != std::string::npos && isSeparator(typedName.back()))
        typedName.pop_back();

    bool rescan = false;
    std::string pattern;
    if (splitFileMask(typedName, pattern)) {
        currentFileMask = maskCase(pattern);
        rescan = true;
    }

    if (!typedName.empty()) {
        auto attributes = dos::attributes(typedName);
        if (!attributes) attributes = dos::attributes(typedName + "\\.");
        if (attributes && (*attributes & dos::Archive)) {
            chosen = typedName;
            return Outcome::Chosen;
        }
        if (attributes && (*attributes & dos::Directory)) {
            if (dos::changeDirectory(typedName)) {
                directory = dosDirectory();
                rescan = true;
            }
        } else if (!attributes && !rescan) {
            dos::FindData found;
            if (dos::findFirst(typedName + ".*", dos::Archive | dos::System | dos::Hidden, found)) {
                chosen = directoryPart(typedName) + found.name;
                return Outcome::Chosen;
            }
        }
    }
    typedName.clear();
    if (rescan) rescanFromTheTop();
    return Outcome::Stay;
}

// Keys.

void onExtendedKey(std::uint8_t scan) {
    switch (scan) {
        case 0x3D:  // F3
            settings.showFileInfo = !settings.showFileInfo;
            rescanFromTheTop();
            return;
        case 0x3E:  // F4
            settings.showSauceDescriptions = !settings.showSauceDescriptions;
            probeSelected();
            return;
        case 0x3F:  // F5
            settings.sortFiles = !settings.sortFiles;
            rescanFromTheTop();
            return;
        case 0x43:  // F9
            currentFileMask = nextFileMask(currentFileMask);
            rescanFromTheTop();
            return;
        case 0x44:  // F10
            if (!nameFromList && typedName.find_first_of(".:\\/") != std::string::npos) return;
            currentFileMask = nameFromList ? "*.*" : (maskCase(typedName) + "*.*").substr(0, 255);
            rescanFromTheTop();
            return;
        case keys::ScanDelete:  // Del, as Ctrl+Backspace (which terminals cannot send)
            typedName.clear();
            nameFromList = false;
            return;
        default: break;
    }
    constexpr struct {
        std::uint8_t scan;
        ListMove move;
    } kMoves[] = {
        {keys::ScanHome, ListMove::Home},     {keys::ScanUp, ListMove::Up},
        {keys::ScanDown, ListMove::Down},     {keys::ScanLeft, ListMove::Left},
        {keys::ScanRight, ListMove::Right},   {keys::ScanPageUp, ListMove::PageUp},
        {keys::ScanPageDown, ListMove::PageDown}, {keys::ScanEnd, ListMove::End},
    };
    for (const auto& entry : kMoves) {
        if (entry.scan != scan) continue;
        if (moveSelection(entry.move)) {
            nameFromList = true;
            probeSelected();
        }
        return;
    }
}

Outcome onCharacterKey(std::uint8_t ch, std::string& chosen) {
    switch (ch) {
        case keys::Backspace:
            removeLastCharacter();
            break;
        case keys::Enter:
            return acceptTypedName(chosen);
        case keys::Escape:
            return Outcome::Left;
        case ' ':
            // A space previews the file the line names; in a typed name that
            // names no file yet it is part of the name ("my picture.ans").
            if (fileExists(typedName)) {
                previewFile(typedName);
                openScreen();
            } else if (!nameFromList && !typedName.empty() && typedName.size() < kMaxTypedName) {
                typedName += ' ';
            }
            break;
        case 127:
            typedName.clear();
            nameFromList = false;
            break;
        default:
            if (ch >= 33 && typedName.size() < kMaxTypedName) {
                if (nameFromList) typedName.clear();
                appendTyped(ch);
                nameFromList = false;
            }
            break;
    }
    return Outcome::Stay;
}

// The browser's key loop; chosen is the name picked, empty when left with Esc.
struct Browser : Dialog {
    std::string chosen;

    void draw() override {
        drawList();
        drawNameLine();
    }
    void redraw() override {
        drawFrame();
        draw();
    }
    Turn handleKey(KeyEvent key) override {
        const Outcome outcome = key.keyChar == 0 ? (onExtendedKey(key.keyScan), Outcome::Stay)
                                                 : onCharacterKey(key.keyChar, chosen);
        if (outcome == Outcome::Chosen) return Turn::Close;
        if (outcome == Outcome::Left) {
            chosen.clear();
            return Turn::Close;
        }
        if (nameFromList) {
            const BrowserEntry* entry = selectedBrowserEntry();
            typedName = entry ? std::string(entry->nameText()) : std::string();
        }
        return Turn::Redraw;
    }
};

// The browser; a mask given replaces the listing's mask (even when the mask
// is reset on every opening).
std::string runBrowser(const std::string* mask) {
    directory = dosDirectory();
    if (mask) currentFileMask = *mask;
    else if (settings.alwaysResetMask) currentFileMask = settings.defaultFileMask.str();
    selectedSauce.reset();
    scan();
    openScreen();

    Browser browser;
    runModal(browser);
    showCursor(false);
    return browser.chosen;
}

}  // namespace

bool splitFileMask(std::string& name, std::string& mask) {
    if (name.find_first_of("*?") == std::string::npos) return false;
    const auto last = name.find_last_of("\\/:");
    const std::size_t cut = last == std::string::npos ? 0 : last + 1;
    if (name.size() - cut > kMaxMaskPattern) return false;
    mask = name.substr(cut);
    name.resize(cut);
    if (!name.empty() && isSeparator(name.back())) {
        const bool root = name.size() == 1 || name[name.size() - 2] == ':';
        if (!root) name.pop_back();
    }
    if (mask.back() == '*' && mask.find('.') == std::string::npos && mask.size() < kMaxMaskPattern) mask += ".*";
    return true;
}

std::string browseFiles() { return runBrowser(nullptr); }

std::string browseFilesFrom(const std::string& wildcardName) {
    std::string place = wildcardName;
    std::string mask;
    if (!splitFileMask(place, mask)) return runBrowser(nullptr);
    if (!place.empty() && !dos::changeDirectory(place)) return {};
    mask = maskCase(mask);
    return runBrowser(&mask);
}

void resetFileBrowser() { selectedSauce.reset(); }
