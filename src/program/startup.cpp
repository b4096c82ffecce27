/*
 * Takes the program from its command line to the main loop and out again. parseCommandLine fills
 * the shared commandLine options, startHost opens the display, and initialise checks the display
 * and memory, reads the settings block, resets all state, allocates the canvas and pages, and
 * loads the named files, marking each stage on a progress track. runEditor runs initialise and the
 * main loop, and ends through orderlyExit, which writes the settings back, frees what was
 * allocated and ends through exitProgram. Four hooks (the start-up configuration, the session's
 * start and leave, and extra syntax lines) stay null unless set from outside, and every caller
 * checks them first.
 */
#include "program/startup.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/mouse_input.h"
#include "console/packed_image.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "editing/change_history.h"
#include "loading/browser_list.h"
#include "loading/file_browser.h"
#include "loading/load_file.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/input_wait.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "program/batch_convert.h"
#include "program/letters_command.h"
#include "program/crash_handler.h"
#include "program/main_loop.h"
#include "program/reset_all.h"

// Null until the settings dialogs set it; initialise checks it before calling, so a CONFIG run
// without it goes straight to the orderly exit.
void (*startupConfiguration)() = nullptr;
// When set, it takes the title screen's place at the end of initialise; leaveSession, when set,
// runs first in orderlyExit and its line is printed first.
void (*startupSession)() = nullptr;
std::string (*leaveSession)() = nullptr;

namespace {

// Length in milliseconds of each wait while initialise waits for the mouse buttons to be released.
constexpr int kWaitSliceMs = 100;
// Printed by printBanner and, alone, by --version.
constexpr char kVersionLine[] = "Tessary v0.20Beta by VORNMALEK of KELPO";
// Bytes the largest free heap block must reach without /MAX; kMemoryNeededUnlimited is the lower
// bar that still applies with /MAX.
constexpr std::size_t kMemoryNeeded = 329000;
constexpr std::size_t kMemoryNeededUnlimited = 41000;

// Screen position of the next mark on the progress track (1-based).
int progressColumn = 1;
int progressRow = 1;

}  // namespace

// A new settings block: the palette and font are what the VGA shows in
// mode 3, with the program's own glyphs.
bool createDefaultSettingsBlock() {
    // Mode 3 is set first so the palette and font read next are that mode's; the arrays hold 192
    // palette bytes and 4096 font bytes.
    platform::video::setMode(3);
    std::uint8_t palette[192];
    std::uint8_t font[4096];
    readPalette(palette);
    readFont(font);
    stampInterfaceGlyphs(font);
    return createSettingsBlock(palette, font);
}

namespace {

// Shared by the title screen and by the start-up wait for all buttons to be released.
bool anyButtonDown() { return leftButton() || rightButton() || middleButton(); }

// The title screen stays until a key or a mouse button.
struct TitleScreen : Dialog {
    void redraw() override { drawTitleScreen(); }
    // Any key closes the title screen, whatever it is.
    Turn handleKey(KeyEvent) override { return Turn::Close; }
    Turn handleMouse() override { return anyButtonDown() ? Turn::Close : Turn::Stay; }
};

void showTitleScreen() {
    // Pending keys are flushed and a held left button is waited out before the screen shows, so
    // input from before cannot close it at once; the wait after it keeps the closing click from
    // reaching the editor.
    platform::keyboard::flush();
    waitLeftButtonUp();
    platform::video::setMode(3);
    showCursor(false);
    drawTitleScreen();
    TitleScreen title;
    runModal(title);
    waitLeftButtonUp();
}

// A command-line name whose last part is a mask ("*.ANS", "art/*.ans").
bool isWildcardName(const std::string& name) {
    // splitFileMask works on copies; only its answer is used.
    std::string directory = name;
    std::string mask;
    return splitFileMask(directory, mask);
}

// The first file a name matches as a search, with ".*" added to a name
// without an extension (PIC finds PIC.ANS).
bool firstMatch(const std::string& name, platform::dos::FindData& found) {
    std::string mask = name;
    // Only the last part of the path is checked for a dot, so "art.v2/PIC" still becomes
    // "art.v2/PIC.*".
    if (fileNamePart(mask).find('.') == std::string::npos) mask += ".*";
    // Directories are not among the searched attributes, so a match is always a file.
    constexpr std::uint8_t kSearched = platform::dos::Hidden | platform::dos::System | platform::dos::Archive;
    return platform::dos::findFirst(mask, kSearched, found);
}

bool isDirectoryName(const std::string& name) {
    const auto attributes = platform::dos::attributes(name);
    // A name that does not exist gives no attributes and counts as no directory.
    return attributes && (*attributes & platform::dos::Directory);
}

// A wildcard name loads the file chosen in the browser opened on it.
void loadCommandLineName(const std::string& name) {
    loadFile(isWildcardName(name) ? browseFilesFrom(name) : name);
}

}  // namespace

void writeLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    platform::dos::writeText(line);
}

void exitProgram(int code, std::string_view message) {
    // The display host is put away before the message is written, so the text goes to standard
    // output and not to the display.
    platform::setHost(nullptr);
    if (!message.empty()) platform::dos::writeText(message);
    std::fflush(stdout);
    std::exit(code);
}

void printBanner() {
    writeLine("");
    writeLine(kVersionLine);
}

const std::vector<std::string>& (*moreSyntaxLines)() = nullptr;

void printSyntaxHelp() {
    printBanner();
    for (const char* line : {
             "Syntax TESSARY.EXE [filename(s)] [options...]   ",
             "",
             "options:",
             " /80 /160 .. Force 80 or 160 coloumn mode",
             " /MAX ...... Do not limit memory allocations",
             " /NOXMS .... Do not allocate any XMS memory",
             " /NOMOUSE .. Disable all MOUSE support",
             " /NOVGA .... Disable VGA (MCGA) features",
             " /NOTITLE .. Disable vEy's title screen(s)",
             " /CONFIG ... Run the configuration at startup",
             " /UNDO:n ... Keep up to n MB of undo history (1-4096, 64)",
             " /WINDOW ... Show the editor in a window",
             " /TERMINAL . Show the editor in this terminal",
             " /PIXELS ... Exact pixels in the terminal, always",
             " /NOPIXELS . Exact pixels in the terminal, never",
             " /COLORS:16|256|24 Colours the terminal takes (as it says)",
             " /JOIN:HOST[:PORT] Draw in the session a server holds (port 7437)",
             " /NAME:handle ..... Your name in the session",
             " /PICTURE:N|NAME .. Which of the session's pictures (by number or file name)",
             " /PASSWORD:FILE ... The session password: the first line of FILE",
             " /OPERATOR:FILE ... Join as a host: the operator password, FILE's first line",
         })
        writeLine(line);
    writeLine("");
    for (const std::string& line : conversionSyntaxLines()) writeLine(line);
    writeLine("");
    for (const std::string& line : lettersSyntaxLines()) writeLine(line);
    // Without the hook the syntax help ends after the block-letters section.
    if (!moreSyntaxLines) return;
    writeLine("");
    for (const std::string& line : moreSyntaxLines()) writeLine(line);
}

namespace {

// The megabytes of "UNDO:n" (1 to 4096); 0 for anything else.
int undoOption(const std::string& name) {
    // The length bounds allow one to four digits, so value cannot overflow; "UNDO:64" gives 64,
    // while "UNDO:0" and "UNDO:5000" give 0 and fall through to the later tests.
    if (name.size() < 6 || name.size() > 9 || name.compare(0, 5, "UNDO:") != 0) return 0;
    int value = 0;
    for (std::size_t i = 5; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        value = value * 10 + (name[i] - '0');
    }
    return value <= 4096 ? value : 0;
}

// "JOIN:HOST[:PORT]" (the part after "JOIN:", as typed): the host and port
// into the options; false for an empty host or a port that is no number
// from 1 to 65535.
bool joinOption(const std::string& value) {
    std::string host = value;
    unsigned long port = 7437;
    // The split is made only when there is exactly one colon: "box:80" gives host "box" and port
    // 80, "box" keeps port 7437, and "a:b:c" is taken whole as a host with port 7437.
    if (const std::size_t colon = value.rfind(':'); colon != std::string::npos && value.find(':') == colon) {
        host = value.substr(0, colon);
        const std::string digits = value.substr(colon + 1);
        // "box:" and "box:123456" are refused here; at most five digits reach stoul, so it cannot
        // overflow, and 99999 is refused below.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stoul(digits);
    }
    if (host.empty() || port == 0 || port > 65535) return false;
    commandLine.joinHost = host;
    commandLine.joinPort = static_cast<unsigned short>(port);
    return true;
}

// A line the program says at its end before the settings' place.
std::string exitNote;

// What "CFG" reports: where the settings are kept.
std::string settingsPlaceLine() { return "Tessary keeps its settings in " + settingsLocation() + ".\n"; }

}  // namespace

void parseCommandLine(const std::vector<std::string>& parameters) {
    // Names are kept as long as the loader takes them: a DOS path of 64
    // characters is far shorter than a Linux path, and a cut name opens
    // another file or none.
    constexpr std::size_t kMaxNameLength = 255;
    // Options start from their defaults on every call, so an earlier parse leaves nothing behind.
    commandLine = CommandLineOptions{};
    int names = 0;
    // Names go into slots 1 to kMaxPages in order; names past the last slot are dropped.
    auto takeName = [&](const std::string& parameter) {
        // As typed: on Linux "a.ans" and "A.ANS" are two files.
        if (names < kMaxPages) commandLine.fileNames[++names] = parameter.substr(0, kMaxNameLength);
    };
    for (const std::string& parameter : parameters) {
        if (parameter == "--help") {
            printSyntaxHelp();
            exitProgram(0);
        }
        if (parameter == "--version") exitProgram(0, std::string(kVersionLine) + "\n");
        // Options begin with '-' or '/'; "?" is sent through the same tests and, matching no
        // option, reaches the syntax help.
        const bool option = !parameter.empty() && (parameter[0] == '-' || parameter[0] == '/');
        if (option || parameter == "?") {
            // The lead character is dropped and the rest upper-cased for matching, so options take
            // any case, while the values below are cut from parameter and keep the case they were
            // typed in.
            const std::string name = upperCase(std::string_view(parameter).substr(1));
            // CFG with a readable block is not handled here; it reaches the later CFG test, which
            // only reports where the settings are kept.
            if (name == "CFG" && !readSettingsBlock()) {
                std::string reason = "no new file can be made beside it";
                try {
                    if (createDefaultSettingsBlock()) exitProgram(0, settingsPlaceLine());
                } catch (const std::exception& error) {
                    reason = error.what();
                }
                exitProgram(12, "the settings block could not be added to the program: " + reason + ".\n");
            }
            if (name == "80") commandLine.optionColumns = 80;
            else if (name == "160") commandLine.optionColumns = 160;
            else if (name == "MAX") commandLine.unlimitedMemory = true;
            else if (name == "NOVGA") commandLine.vgaAllowed = false;
            else if (name == "NOXMS") commandLine.xmsAllowed = false;
            else if (name == "NOMOUSE") commandLine.mouseAllowed = false;
            else if (name == "NOTITLE") commandLine.titleAllowed = false;
            else if (name == "CONFIG") commandLine.skipConfiguration = false;
            else if (name == "WINDOW") commandLine.hostChoice = platform::HostChoice::Window;
            else if (name == "TERMINAL") commandLine.hostChoice = platform::HostChoice::Terminal;
            else if (name == "PIXELS") commandLine.pixelChoice = platform::PixelChoice::Always;
            else if (name == "NOPIXELS") commandLine.pixelChoice = platform::PixelChoice::Never;
            else if (name == "COLORS:16") commandLine.colourChoice = platform::ColourChoice::Ansi16;
            else if (name == "COLORS:256") commandLine.colourChoice = platform::ColourChoice::Cube256;
            else if (name == "COLORS:24") commandLine.colourChoice = platform::ColourChoice::Direct;
            else if (const int megabytes = undoOption(name); megabytes > 0) commandLine.undoMegabytes = megabytes;
            else if (name.starts_with("JOIN:") && joinOption(parameter.substr(6))) {
            }
            else if (name.starts_with("NAME:") && name.size() > 5) commandLine.joinHandle = parameter.substr(6);
            else if (name.starts_with("PICTURE:") && name.size() > 8) commandLine.joinPicture = parameter.substr(9);
            else if (name.starts_with("PASSWORD:") && name.size() > 9) commandLine.joinPasswordFile = parameter.substr(10);
            else if (name.starts_with("OPERATOR:") && name.size() > 9) commandLine.joinOperatorFile = parameter.substr(10);
            else if (slashPath(parameter)) takeName(parameter);
            else if (name == "CFG") exitProgram(0, settingsPlaceLine());  // the block is there already
            else {
                // An unknown option shows the syntax help and ends with code 0, like "?".
                printSyntaxHelp();
                exitProgram(0);
            }
        } else {
            takeName(parameter);
        }
    }
}

// makeHost may fail by throwing or by returning null; both end with code 10, and the thrown reason
// is added to the message.
void startHost() {
    std::unique_ptr<platform::Host> host;
    std::string reason;
    try {
        host = platform::makeHost(commandLine.hostChoice, commandLine.mouseAllowed, commandLine.pixelChoice,
                                  commandLine.colourChoice);
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (!host) {
        std::string message = "Tessary cannot start its display";
        if (commandLine.hostChoice == platform::HostChoice::Window)
            message = reason.empty() ? "Tessary cannot open a window (is a graphical display available?)"
                                     : "Tessary cannot open a window";
        else if (commandLine.hostChoice == platform::HostChoice::Terminal)
            message = "Tessary needs a terminal for /TERMINAL: standard input and output must be one";
        if (!reason.empty()) message += ": " + reason;
        exitProgram(10, message + ".\n");
    }
    platform::setHost(std::move(host));
}

// Overwrites the next placeholder on the track and moves one column on; initialise calls it seven
// times, once for each placeholder it drew.
void progressStep() {
    writeAt(progressColumn, progressRow, 15, "\xFE");
    ++progressColumn;
}

void initialise() {
    // Ctrl+Break cannot reach the editor: the hosts deliver it as a key.
    armCrashHandler();
    platform::dos::ignoreFileSizeSignal();

    // 0 ends the program; only 2, when /NOVGA was not given, turns the VGA features on.
    const int display = detectDisplay();
    if (display == 0) {
        platform::video::clearScreen(7);
        exitProgram(10, "this version of Tessary requires a CGA video card.\n");
    }
    vgaAvailable = display == 2 && commandLine.vgaAllowed;

    platform::video::clearScreen(7);
    printBanner();
    platform::dos::writeText("++%+ initializing : ");
    // Cursor positions are 0-based and writeAt's are 1-based, hence the +1.
    progressColumn = platform::video::cursorColumn() + 1;
    progressRow = platform::video::cursorRow() + 1;
    for (int i = 0; i < 7; ++i) platform::video::teletype(250, 8);
    writeLine("");
    writeLine("");

    // The browser pool is freed before measuring, so its memory counts as free.
    freeBrowserPool();
    const std::size_t largest = platform::heap::largestFree();
    if (largest < kMemoryNeeded && !commandLine.unlimitedMemory)
        exitProgram(11,
                    "this program requires about 530kb of base memory.\n"
                    "try with the /MAX parameter. might work if you're lucky.\n");
    if (largest < kMemoryNeededUnlimited && commandLine.unlimitedMemory)
        exitProgram(11,
                    "you dont have enough memory to run this program.\n"
                    "you are probably shelling. exit some appls and try again.\n");

    progressStep();
    if (!readSettingsBlock())
        exitProgram(12,
                    "it seems like this copy of Tessary has been modified.\n"
                    "please replace it with another copy. it world probably\n"
                    "be a good idea to check your drive for evil viruses, too.\n");

    progressStep();
    // Reset before the start-up configuration too: its input fields take the
    // character classes built here.
    resetAll();
    // Megabytes to bytes: 64 gives 64 << 20 = 67,108,864.
    historyMemoryBudget = static_cast<std::size_t>(commandLine.undoMegabytes) << 20;
    if (!commandLine.skipConfiguration) {
        try {
            if (startupConfiguration) startupConfiguration();
        } catch (const platform::HostClosed&) {
            // A script or terminal that ends inside the dialog leaves the
            // settings as they were; say so rather than end in silence.
            exitNote = "The input ended before the configuration was finished: the settings stay as they were.\n";
        }
        // orderlyExit never returns, so a CONFIG run ends here, before the canvas is allocated,
        // with the place of the settings reported.
        orderlyExit(true);
    }

    progressStep();

    int width = commandLine.optionColumns;
    // A /80 or /160 option wins; otherwise the saved column count is used, and any value other
    // than 160 means 80.
    if (width != 80 && width != 160) width = settings.screenColumns == 160 ? 160 : 80;
    allocateCanvas(width, canvasLineRule());
    allocateBrowserPool();
    clearCanvas();
    progressStep();

    takeLookFromSettings();
    progressStep();

    currentPage = 1;
    xmsPagesActive = false;
    // Pages are used only when the command line, the settings and the allocation all allow them;
    // the canvas is then copied into them.
    if (commandLine.xmsAllowed && settings.allocateXms && allocatePageStore(settings.xmsPages))
        storeCanvasIntoPages(settings.xmsPages);
    progressStep();

    mousePresent = false;
    if (commandLine.mouseAllowed) {
        mouseInit();
        if (mousePresent) mouseResetToView();
    }
    progressStep();

    platform::keyboard::flush();
    while (anyButtonDown()) platform::waitForRelease(kWaitSliceMs);

    if (xmsPagesActive) {
        loadCommandLineFiles();
    } else {
        // Without pages only the first name is loaded: a mask must match a file, a plain name must
        // exist, and a directory is reported as refused.
        const std::string& name = commandLine.fileNames[1];
        platform::dos::FindData found;
        if (isWildcardName(name) ? firstMatch(name, found) : fileExists(name)) loadCommandLineName(name);
        else if (isDirectoryName(name)) reportLoadRefusal(name, kDirectoryRefusal);
    }

    if (startupSession)
        startupSession();
    else if (commandLine.titleAllowed && commandLine.fileNames[1].empty())
        showTitleScreen();

    applyScreenMode(editorState.screenRows);
}

void takeLookFromSettings() {
    // The settings tables go into the active look first, and the reset copies are then taken from
    // the active look, so both hold the settings block's palette and font.
    std::copy_n(paletteTable, sizeof activeLook.palette, activePalette);
    std::copy_n(fontTable, sizeof activeLook.font, activeFont);
    std::copy_n(activePalette, sizeof resetPalette, resetPalette);
    std::copy_n(activeFont, sizeof resetFont, resetFont);
}

void loadCommandLineFiles() {
    // Only as many names as there are pages are loaded; names in later slots are left as they are.
    const int pages = settings.xmsPages;
    std::string* names = commandLine.fileNames;
    for (int i = 1; i <= pages; ++i) {
        // A name that does not exist is retried until it resolves: a search match replaces it with
        // the found file, while anything else is reported and the later names shift down into its
        // slot, so the while loop tests the new name at i.
        while (!names[i].empty() && !fileExists(names[i])) {
            platform::dos::FindData found;
            if (!isDirectoryName(names[i]) && firstMatch(names[i], found)) {
                // A wildcard name stays one: the browser opens on it.
                if (!isWildcardName(names[i])) names[i] = directoryPart(names[i]) + found.name;
                break;
            }
            reportLoadRefusal(names[i], isDirectoryName(names[i]) ? kDirectoryRefusal : "not found");
            for (int k = i; k < kMaxPages; ++k) names[k] = names[k + 1];
            names[kMaxPages].clear();
        }
    }
    // Every name means what it meant where the program was started, also
    // after a browser walked elsewhere; the directory the last browser was
    // left in is the current one afterwards, as after Alt+L.
    std::error_code error;
    // Every name after the first browser is resolved from this start directory.
    const std::filesystem::path startDirectory = std::filesystem::current_path(error);
    std::optional<std::filesystem::path> browserDirectory;
    for (int i = 1; i <= pages; ++i) {
        if (names[i].empty()) continue;
        // Before loading into page i, the current page is stored and page i fetched.
        if (currentPage != i) {
            storePage(currentPage, true);
            fetchPage(i, true);
        }
        if (browserDirectory) std::filesystem::current_path(startDirectory, error);
        loadCommandLineName(names[i]);
        // A wildcard name leaves the directory its browser ended in; it is remembered for the end.
        if (isWildcardName(names[i])) browserDirectory = std::filesystem::current_path(error);
    }
    // The directory of the last browser becomes the current one, and page 1 is fetched back if
    // another page was current.
    if (browserDirectory) std::filesystem::current_path(*browserDirectory, error);
    if (currentPage != 1) {
        storePage(currentPage, true);
        fetchPage(1, true);
    }
}

void orderlyExit(bool tellSettingsPlace) {
    // The session leaves before anything else, while the display and the pages still hold what was
    // drawn.
    const std::string sessionNote = leaveSession ? leaveSession() : std::string();
    // A settings block that cannot be written (full disk, a file-size limit,
    // nowhere to keep it) costs the settings, not the orderly end: one line
    // says so, with the reason, and nothing claims where they are kept.
    std::string reason;
    try {
        // An empty reason means the settings were written; a system_error is reported in the same
        // line instead of ending the exit.
        reason = writeSettingsBlock();
    } catch (const std::system_error& error) {
        reason = error.what();
    }
    const std::string settingsFailure =
        reason.empty() ? std::string() : "Tessary could not save its settings: " + reason + ".\n";
    platform::video::clearScreen(7);
    // The canvas may not exist yet (a CONFIG run ends before it is allocated), hence the width
    // check.
    if (canvasWidth > 0) freeCanvas();
    if (xmsPagesActive) freePages(settings.xmsPages);
    freeBrowserPool();
    platform::video::setMode(3);
    drawExitScreen();
    platform::video::setCursorPosition(0, 18);
    // The session note, then the start-up note, then either the failed save or, only when asked
    // and the save worked, where the settings are kept.
    exitProgram(0, sessionNote + exitNote + (settingsFailure.empty() && tellSettingsPlace ? settingsPlaceLine() : settingsFailure));
}

// A closed display host ends like a quit, in an orderly exit; any other exception goes to the
// crash handler.
void runEditor() {
    try {
        initialise();
        mainLoop();
        orderlyExit();
    } catch (const platform::HostClosed&) {
        orderlyExit();
    } catch (...) {
        crashHandler();
    }
}
