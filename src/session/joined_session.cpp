#include "session/joined_session.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include "console/host_wording.h"
#include "console/notices.h"
#include "console/screen_overlay.h"
#include "core/canvas.h"
#include "editing/change_history.h"
#include "editing/page_operations.h"
#include "platform/host.h"
#include "session/chat_line.h"
#include "session/picture_choice.h"
#include "session/session_artists.h"
#include "session/session_client.h"
#include "session/session_picture.h"
#include "session/session_sauce.h"

namespace {

using namespace session;

using Clock = std::chrono::steady_clock;

constexpr char kRemote[] = "remote";
// A lost connection is tried again after 1, 2, 4 ... 30 seconds, 12 times
// (about 4 minutes in all), then no more.
constexpr auto kFirstRetry = std::chrono::seconds(1);
constexpr auto kLongestRetry = std::chrono::seconds(30);
constexpr int kRetries = 12;
// How long the orderly end waits for the server to take what was drawn.
constexpr auto kSettleWait = std::chrono::seconds(5);

enum class Link {
    Joined,     // changes go out and come in
    Lost,       // the connection is gone: retrying
    Rejoining,  // connected again; the server's picture is arriving
    GaveUp,     // no more retries (or the copy cannot be mended)
};

struct Joined {
    std::unique_ptr<SessionClient> client = std::make_unique<SessionClient>();
    std::string host, handle, password, operatorPassword;
    unsigned short port = 0;
    // The server's picture, as far as it has arrived: at a loss, the base
    // the server's and this editor's changes since are told apart by.
    std::unique_ptr<SessionPicture> agreed = std::make_unique<SessionPicture>("");
    std::uint16_t picture = 0;
    // Page 1 as it was after the last step: what was sent or applied. What
    // differs from it now was drawn since.
    std::vector<Cell> shadow;
    PaletteAndFont shadowLook{};
    // The picture size last asked of the server (drawn past the edge here),
    // until the server's answer comes.
    PictureSize askedSize;
    std::uint32_t lastTag = 0;     // of the last change sent
    std::uint32_t echoedTag = 0;   // of the last own change the server sent back
    // Own cursor messages sent and come back (the server sends them to
    // everyone): once all are back, everything ordered before them is here.
    std::uint64_t cursorsSent = 0, cursorsBack = 0;
    // Back in after the server started again: the older run's version this
    // editor gave back what it knew of, said to the server after those cells.
    std::optional<Version> restoring;
    // The latest line for the user, shown by the main loop when it waits.
    std::string line;
    std::map<std::uint16_t, std::string> artists;
    Link link = Link::Joined;
    // Lost: the retries so far, when the next starts and the one under way
    // (connects on a thread of its own, then opens the picture).
    int retries = 0;
    Clock::time_point nextRetry;
    std::future<std::unique_ptr<SessionClient>> retry;
    // Rejoining: the server's picture as it arrives again.
    std::unique_ptr<SessionPicture> fresh;
    bool freshStarted = false;
    // The server's pictures while the one to open is still to be chosen.
    std::optional<PictureList> toChoose;
    // The server's pictures as it last listed them (a host may add some).
    PictureList pictures;
    // Chat lines that came before the picture was whole (the last ones said
    // before this editor joined among them): shown once it is.
    std::vector<Message> chatBeforePicture;
};
std::unique_ptr<Joined> joined;

int shadowWidth() { return canvasWidth; }
Cell& shadowCell(int column, int line) {
    return joined->shadow[static_cast<std::size_t>(line - 1) * static_cast<std::size_t>(shadowWidth()) +
                          static_cast<std::size_t>(column - 1)];
}

void takeShadow() {
    joined->shadow.assign(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines), blankCell);
    std::vector<Cell> row(static_cast<std::size_t>(canvasWidth));
    for (int line = 1; line <= canvasLines; ++line) {
        readCells(kSessionPage, CellRect{1, line, canvasWidth, 1}, row);
        std::copy(row.begin(), row.end(), &shadowCell(1, line));
    }
    readLook(kSessionPage, joined->shadowLook);
}

void send(Message message) {
    stampOf(message)->picture = joined->picture;
    stampOf(message)->tag = ++joined->lastTag;
    joined->client->send(message);
}

// A cursor or chat line: no change, so nothing the server sends back
// settles (no tag).
void sendAside(Message message) {
    stampOf(message)->picture = joined->picture;
    if (std::holds_alternative<Cursor>(message)) ++joined->cursorsSent;
    joined->client->send(message);
}

// Said at once (the main loop shows it as it waits), in place of the line
// before; the status bar's field follows too.
void say(std::string line) {
    joined->line = std::move(line);
    requestOverlayRedraw();
}

// The server's picture size as far as the canvas holds it.
PictureSize onCanvas(std::uint16_t width, std::uint32_t lines) {
    return {std::min<int>(canvasWidth, width),
            static_cast<int>(std::min<std::uint32_t>(lines, static_cast<std::uint32_t>(canvasLines)))};
}
PictureSize agreedOnCanvas() { return onCanvas(joined->agreed->width(), joined->agreed->lines()); }

// Page 1's picture grown to take in the server's size (as far as the canvas
// holds it); larger already, it stays so.
void growPageTo(std::uint16_t width, std::uint32_t lines) {
    const PictureSize page = pictureSizeOf(kSessionPage), server = onCanvas(width, lines);
    applyPictureSize(kSessionPage, {std::max(page.width, server.width), std::max(page.height, server.height)}, kRemote);
}

// The changed cells of each line, from the first to the last changed one,
// lines with the same span joined into one rectangle.
void sendDrawnCells() {
    struct Run {
        int left = 0, right = 0, top = 0, bottom = 0;
    } run;
    auto flush = [&] {
        if (run.top == 0) return;
        Cells cells;
        cells.left = static_cast<std::uint16_t>(run.left - 1);
        cells.top = static_cast<std::uint32_t>(run.top - 1);
        cells.width = static_cast<std::uint16_t>(run.right - run.left + 1);
        cells.height = static_cast<std::uint16_t>(run.bottom - run.top + 1);
        for (int line = run.top; line <= run.bottom; ++line)
            cells.cells.insert(cells.cells.end(), &canvasCell(run.left, line), &canvasCell(run.right, line) + 1);
        send(std::move(cells));
        run = {};
    };
    // The server's picture and what page 1's picture grew to since.
    const PictureSize agreed = agreedOnCanvas(), page = pictureSizeOf(kSessionPage);
    const int lines = std::min(canvasLines, std::max(agreed.height, page.height));
    const int width = std::min(canvasWidth, std::max(agreed.width, page.width));
    for (int line = 1; line <= lines; ++line) {
        const Cell* now = &canvasCell(1, line);
        Cell* before = &shadowCell(1, line);
        int left = 0, right = 0;
        for (int column = 1; column <= width; ++column)
            if (now[column - 1] != before[column - 1]) {
                if (left == 0) left = column;
                right = column;
            }
        const bool joins = left != 0 && run.top != 0 && run.left == left && run.right == right &&
                           run.bottom == line - 1 &&
                           static_cast<std::size_t>((line - run.top + 1) * (right - left + 1)) <= kMaxRectangleCells;
        if (!joins) flush();
        if (left == 0) continue;
        std::copy(now + left - 1, now + right, before + left - 1);
        if (joins) {
            run.bottom = line;
        } else {
            run = {left, right, line, line};
        }
    }
    flush();
}

// Page 1's picture size against the server's: grown here (drawing past the
// edge, Alt+=) it is asked of the server; smaller (an undo, Alt+=, a load)
// it takes the server's back, as a session's picture only grows.
void sendPictureSize() {
    PictureSize page = pictureSizeOf(kSessionPage);
    const PictureSize agreed = agreedOnCanvas();
    if (page.width < agreed.width || page.height < agreed.height) {
        page = {std::max(page.width, agreed.width), std::max(page.height, agreed.height)};
        applyPictureSize(kSessionPage, page, kRemote);
        say("|07A drawing session's picture only grows|08: |07it stays |15" + std::to_string(page.width) + "x" +
            std::to_string(page.height));
    }
    const PictureSize& asked = joined->askedSize;
    if (page.width <= std::max(agreed.width, asked.width) && page.height <= std::max(agreed.height, asked.height))
        return;
    joined->askedSize = page;
    Resize resize;
    resize.width = static_cast<std::uint16_t>(page.width);
    resize.lines = static_cast<std::uint32_t>(page.height);
    send(resize);
}

void sendDrawnLook() {
    if (std::memcmp(activeLook.palette, joined->shadowLook.palette, sizeof activeLook.palette) != 0) {
        std::memcpy(joined->shadowLook.palette, activeLook.palette, sizeof activeLook.palette);
        Palette palette;
        palette.rgb.assign(std::begin(activeLook.palette), std::end(activeLook.palette));
        send(std::move(palette));
    }
    if (std::memcmp(activeLook.font, joined->shadowLook.font, sizeof activeLook.font) != 0) {
        std::memcpy(joined->shadowLook.font, activeLook.font, sizeof activeLook.font);
        Font font;
        font.glyphs.assign(std::begin(activeLook.font), std::end(activeLook.font));
        send(std::move(font));
    }
}

// A change as the server ordered it: onto page 1 (the part of it inside the
// canvas) and into the shadow, so it does not count as drawn here.
void applyRemote(const Message& message) {
    if (const auto* cells = std::get_if<Cells>(&message)) {
        if (cells->top >= static_cast<std::uint32_t>(canvasLines)) return;
        const int left = cells->left + 1, top = static_cast<int>(cells->top) + 1;
        const int right = std::min(left + cells->width - 1, canvasWidth);
        const int bottom = std::min(top + cells->height - 1, canvasLines);
        if (right < left || bottom < top) return;
        std::vector<Cell> clipped;
        for (int line = top; line <= bottom; ++line) {
            const Cell* from = cells->cells.data() + static_cast<std::size_t>(line - top) * cells->width;
            clipped.insert(clipped.end(), from, from + (right - left + 1));
            std::copy(from, from + (right - left + 1), &shadowCell(left, line));
        }
        applyCells(kSessionPage, CellRect{left, top, right - left + 1, bottom - top + 1}, clipped, kRemote);
    } else if (const auto* palette = std::get_if<Palette>(&message)) {
        std::copy(palette->rgb.begin(), palette->rgb.end(), joined->shadowLook.palette + palette->first * 3);
        PaletteAndFont look{};
        readLook(kSessionPage, look);
        std::copy(palette->rgb.begin(), palette->rgb.end(), look.palette + palette->first * 3);
        applyPalette(kSessionPage, std::span<const std::uint8_t, 192>(look.palette), kRemote);
    } else if (const auto* font = std::get_if<Font>(&message)) {
        const std::size_t at = std::size_t{font->first} * kGlyphBytes;
        std::copy(font->glyphs.begin(), font->glyphs.end(), joined->shadowLook.font + at);
        PaletteAndFont look{};
        readLook(kSessionPage, look);
        std::copy(font->glyphs.begin(), font->glyphs.end(), look.font + at);
        applyFont(kSessionPage, std::span<const std::uint8_t, 4096>(look.font), kRemote);
    } else if (const auto* sauce = std::get_if<Sauce>(&message)) {
        takeSessionSauce(*sauce);
    } else if (const auto* resize = std::get_if<Resize>(&message)) {
        growPageTo(resize->width, resize->lines);
    }
}

// The server did not take a change of this editor's (a palette or font its
// file cannot hold): page 1's look goes back to the server's, and the line
// says why.
void takeRefusal(const Refused& refused) {
    joined->echoedTag = std::max(joined->echoedTag, refused.stamp.tag);  // answered
    const PaletteAndFont& agreed = joined->agreed->document().look;
    applyPalette(kSessionPage, std::span<const std::uint8_t, 192>(agreed.palette), kRemote);
    applyFont(kSessionPage, std::span<const std::uint8_t, 4096>(agreed.font), kRemote);
    joined->shadowLook = agreed;
    // Cells sent but not (yet) taken go back to the server's: those of a
    // change still on its way come again with it when it is taken. What was
    // drawn since the last send stays, to go out at the next step.
    const Document& picture = joined->agreed->document();
    const int width = std::min(canvasWidth, picture.width), lines = std::min(canvasLines, picture.lines);
    std::vector<Cell> row(static_cast<std::size_t>(std::max(width, 0)));
    for (int line = 1; line <= lines; ++line) {
        const Cell* server = picture.cells.line[line];
        readCells(kSessionPage, CellRect{1, line, width, 1}, row);
        bool changed = false;
        for (int column = 1; column <= width; ++column) {
            Cell& sent = shadowCell(column, line);
            const std::size_t c = static_cast<std::size_t>(column - 1);
            if (sent == server[c]) continue;
            if (row[c] == sent) {
                row[c] = server[c];
                changed = true;
            }
            sent = server[c];
        }
        if (changed) applyCells(kSessionPage, CellRect{1, line, width, 1}, row, kRemote);
    }
    // A size asked for and not taken: the server's again.
    const PictureSize page = pictureSizeOf(kSessionPage), agreedSize = agreedOnCanvas();
    if (page.width > agreedSize.width || page.height > agreedSize.height) {
        applyPictureSize(kSessionPage, agreedSize, kRemote);
        joined->askedSize = {};
    }
    say("|15Not taken:|07 " + refused.text + "|08; |07it stays as it was");
}

// A connection that opens the session's picture: on a thread of its own, as
// a connect may take long. The browser page has no threads: there it runs
// when taken, and its waits yield to the browser.
#ifdef __EMSCRIPTEN__
constexpr auto kRetryLaunch = std::launch::deferred;
#else
constexpr auto kRetryLaunch = std::launch::async;
#endif
std::future<std::unique_ptr<SessionClient>> connectAgain() {
    say("|15Session lost:|07 trying again (try " + std::to_string(joined->retries + 1) + " of " +
        std::to_string(kRetries) + ")...");
    return std::async(kRetryLaunch, [host = joined->host, port = joined->port, handle = joined->handle,
                                            password = joined->password, operatorPassword = joined->operatorPassword,
                                            picture = joined->picture]() -> std::unique_ptr<SessionClient> {
        auto client = std::make_unique<SessionClient>();
        client->setArrivalSignal(platform::wakeHost);
        if (!client->connect(host, port, handle, password, operatorPassword).empty()) return nullptr;
        client->send(Open{picture});
        return client;
    });
}

void scheduleRetry() {
    if (joined->retries >= kRetries) {
        joined->link = Link::GaveUp;
        say("|15Session lost for good:|07 no answer after " + std::to_string(kRetries) +
            " tries (the picture stays; Alt+S saves it)");
        return;
    }
    auto delay = std::min<Clock::duration>(kFirstRetry * (1 << std::min(joined->retries, 5)), kLongestRetry);
    joined->nextRetry = Clock::now() + delay;
    if (joined->retries > 0)
        say("|15Session lost:|07 try " + std::to_string(joined->retries) + " of " + std::to_string(kRetries) +
            " found no server; the next in " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) + " s");
}

// Where this editor's cursor stands on the picture, when it moved (at
// most every so often while it keeps moving; its last place always).
void sendOwnCursor(bool force) {
    const int column = viewport.scrollX + viewport.cursorX - 1, line = viewport.scrollY + viewport.cursorY - 1;
    if (!ownCursorDue(column, line, std::chrono::steady_clock::now(), force)) return;
    Cursor cursor;
    cursor.column = static_cast<std::uint16_t>(column);
    cursor.line = static_cast<std::uint32_t>(line);
    sendAside(cursor);
}

void lost(const std::string& why) {
    if (joined->link != Link::Joined && joined->link != Link::Rejoining) return;
    joined->link = Link::Lost;
    joined->fresh.reset();
    joined->client->close();
    // Nobody is known to be in while the session is lost.
    for (const auto& [number, handle] : joined->artists) artistLeft(number);
    joined->artists.clear();
    // Nothing sent on the lost connection comes back now.
    joined->echoedTag = joined->lastTag;
    joined->askedSize = {};
    joined->cursorsBack = joined->cursorsSent;
    say("|15Session lost: |07" + why + "|15 (the picture stays; trying again)");
    joined->retries = 0;
    scheduleRetry();
}

// The picture arriving after Open: PictureStart, then its parts up to the
// SAUCE description. True once it is whole.
bool takePicturePart(SessionPicture& picture, bool& started, Message& message) {
    if (const auto* start = std::get_if<PictureStart>(&message)) {
        picture.start(*start);
        joined->picture = start->picture;
        started = true;
        return false;
    }
    if (!started || !isChange(message)) return false;
    const bool last = std::holds_alternative<Sauce>(message);
    picture.follow(std::move(message));
    return last;
}

// The sequence number up to which the server's picture holds the run this
// editor's copy came from, when the server started again since and this
// editor knows later changes of that run (which the server then lacks).
std::optional<std::uint32_t> serverHoldsOlder(const SessionPicture& before, const SessionPicture& now) {
    if (now.run() == before.run()) return std::nullopt;
    for (const Version& held : now.holds())
        if (held.run == before.run() && held.sequence < before.sequence()) return held.sequence;
    return std::nullopt;
}

// Back in the session: every cell (and byte of the palette and font) the
// server changed since the loss takes the server's, also where this editor
// drew too; what only this editor changed goes out at the next step, as the
// shadow now holds the server's picture. A server that started again from
// an older save gets back every cell this editor knows a later change of
// (taken by the server before, so lost only by it): those keep this
// editor's and go out too.
void mergeWithServer() {
    const SessionPicture& agreed = *joined->agreed;
    const std::optional<std::uint32_t> heldUpTo = serverHoldsOlder(agreed, *joined->fresh);
    const auto newerHere = [&](std::uint32_t change) { return heldUpTo && change > *heldUpTo; };
    const Document& before = agreed.document();
    const Document& now = joined->fresh->document();
    const int width = std::min({canvasWidth, now.width, before.width});
    const int lines = std::min({canvasLines, now.lines, before.lines});
    std::size_t theirs = 0, mine = 0, givenBack = 0;
    std::vector<Cell> row(static_cast<std::size_t>(width));
    for (int line = 1; line <= lines; ++line) {
        const Cell* was = before.cells.line[line];
        const Cell* is = now.cells.line[line];
        readCells(kSessionPage, CellRect{1, line, width, 1}, row);
        bool changed = false;
        for (int k = 0; k < width; ++k) {
            const std::size_t c = static_cast<std::size_t>(k);
            if (newerHere(agreed.cellChange(k, line - 1))) {
                givenBack += row[c] != is[c];
            } else if (is[c] != was[c]) {
                if (row[c] != was[c] && row[c] != is[c]) ++theirs;
                changed = changed || row[c] != is[c];
                row[c] = is[c];
            } else if (row[c] != was[c]) {
                ++mine;
            }
        }
        if (changed) applyCells(kSessionPage, CellRect{1, line, width, 1}, row, kRemote);
        std::copy(is, is + width, &shadowCell(1, line));
    }
    PaletteAndFont look{};
    readLook(kSessionPage, look);
    const auto* was = reinterpret_cast<const std::uint8_t*>(&before.look);
    const auto* is = reinterpret_cast<const std::uint8_t*>(&now.look);
    auto* page = reinterpret_cast<std::uint8_t*>(&look);
    constexpr std::size_t kPaletteBytes = sizeof look.palette;
    for (std::size_t k = 0; k < sizeof look; ++k) {
        const std::uint32_t change = k < kPaletteBytes ? agreed.colourChange(static_cast<int>(k / 3))
                                                       : agreed.glyphChange(static_cast<int>((k - kPaletteBytes) / kGlyphBytes));
        if (is[k] != was[k] && !newerHere(change)) page[k] = is[k];
    }
    applyPalette(kSessionPage, std::span<const std::uint8_t, 192>(look.palette), kRemote);
    applyFont(kSessionPage, std::span<const std::uint8_t, 4096>(look.font), kRemote);
    joined->shadowLook = now.look;
    // The server's picture size, and more where this editor drew past it
    // meanwhile (asked for at the next step).
    growPageTo(joined->fresh->width(), joined->fresh->lines());
    const bool restarted = joined->fresh->run() != agreed.run();
    if (heldUpTo) joined->restoring = agreed.version();
    joined->agreed = std::move(joined->fresh);  // agreed and before go with it
    joined->link = Link::Joined;
    std::string line = "|15Back in the session.";
    if (heldUpTo)
        line += "|07 " + std::to_string(givenBack) + " cells the restarted server had lost go back to it.";
    else if (restarted)
        line += "|07 The server started again from its file.";
    if (const std::string& handle = joined->client->welcome().handle; handle != joined->handle)
        line += "|07 You are |15" + handle + "|07 (" + joined->handle + " is taken).";
    if (mine > 0) line += "|07 " + std::to_string(mine) + " cells drawn meanwhile go to the others.";
    if (theirs > 0) line += "|07 " + std::to_string(theirs) + " cells others changed too keep theirs.";
    say(line);
}

// A chat line, said now or before this editor joined: kept and shown.
bool takeChat(const Message& message) {
    if (const auto* past = std::get_if<PastChat>(&message)) {
        chatRecalled(past->handle, past->text, past->time);
        return true;
    }
    const auto* chat = std::get_if<Chat>(&message);
    if (!chat) return false;
    // Author 0: the server's own line (an answer to a command, a notice).
    const auto found = joined->artists.find(chat->stamp.author);
    const std::string handle = chat->stamp.author == 0            ? std::string("server")
                               : found != joined->artists.end() ? found->second
                                                                : joined->client->welcome().handle;
    chatArrived(handle, chat->text, std::chrono::steady_clock::now());
    return true;
}

// A host put this editor out of the session (kicked or banned): no
// retries, the picture stays.
void putOut(const std::string& why) {
    joined->link = Link::GaveUp;
    joined->fresh.reset();
    joined->client->close();
    for (const auto& [number, handle] : joined->artists) artistLeft(number);
    joined->artists.clear();
    joined->echoedTag = joined->lastTag;
    joined->cursorsBack = joined->cursorsSent;
    say("|15Out of the session:|07 " + why + " (Alt+S saves your copy)");
}

// One message from the server, in its order.
void take(Message message) {
    if (const auto* error = std::get_if<Error>(&message); error && error->code == ErrorCode::PutOut)
        return putOut(error->text);
    if (joined->link == Link::Rejoining) {
        if (takePicturePart(*joined->fresh, joined->freshStarted, message)) mergeWithServer();
        if (const auto* join = std::get_if<Join>(&message); join && join->client != joined->client->welcome().client) {
            joined->artists[join->client] = join->handle;
            artistJoined(join->client, join->handle);
        }
        return;
    }
    if (const auto* list = std::get_if<PictureList>(&message)) {
        joined->pictures = *list;
        return;
    }
    if (const auto* join = std::get_if<Join>(&message)) {
        if (join->client == joined->client->welcome().client) return;  // the server's word of this editor
        joined->artists[join->client] = join->handle;
        artistJoined(join->client, join->handle);
        say("|15" + join->handle + "|07 joined the session");
        return;
    }
    if (const auto* leave = std::get_if<Leave>(&message)) {
        const auto found = joined->artists.find(leave->client);
        if (found == joined->artists.end()) return;
        say("|15" + found->second + "|07 left the session");
        joined->artists.erase(found);
        artistLeft(leave->client);
        return;
    }
    if (const auto* cursor = std::get_if<Cursor>(&message)) {
        if (cursor->stamp.author == joined->client->welcome().client)
            ++joined->cursorsBack;
        else if (cursor->stamp.picture == joined->picture)
            artistMoved(cursor->stamp.author, cursor->column, static_cast<int>(cursor->line));
        return;
    }
    if (const auto* refused = std::get_if<Refused>(&message)) {
        if (refused->stamp.picture == joined->picture) takeRefusal(*refused);
        return;
    }
    if (takeChat(message)) return;
    if (!isChange(message)) return;
    const Stamp stamp = *stampOf(message);
    if (stamp.picture != joined->picture) return;
    if (!joined->agreed->follow(message)) return lost("a change went missing");
    if (stamp.author == joined->client->welcome().client && stamp.sequence != 0) joined->echoedTag = stamp.tag;
    applyRemote(message);
}

void takeArrived() {
    for (Message& message : joined->client->poll()) {
        take(std::move(message));
        if (joined->link == Link::Lost) return;
    }
}

bool usable() { return joined && joined->link == Link::Joined; }

void checkConnection() {
    const auto linked = [] { return joined->link == Link::Joined || joined->link == Link::Rejoining; };
    if (!joined || !linked() || joined->client->connected()) return;
    takeArrived();  // what came before the end first: a host's putting out among it
    if (linked()) lost(joined->client->closeReason());
}

// Lost: starts a retry when it is time and takes one that ended. now: one
// retry at once (after any under way failed), waited for.
void retryConnection(bool now) {
    bool startedHere = false;
    while (joined && joined->link == Link::Lost) {
        if (!joined->retry.valid()) {
            if (now ? startedHere : Clock::now() < joined->nextRetry) return;
            joined->retry = connectAgain();
            startedHere = true;
        }
        if (!now && joined->retry.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return;
        std::unique_ptr<SessionClient> client = joined->retry.get();
        ++joined->retries;
        if (client) {
            joined->client = std::move(client);
            joined->fresh = std::make_unique<SessionPicture>("");
            joined->fresh->noteChanges();
            joined->freshStarted = false;
            joined->link = Link::Rejoining;
            say("|15Session lost:|07 reached the server again; its picture is coming");
            return;
        }
        scheduleRetry();
        if (!now) return;
    }
}

// Waits for messages until done answers true, the connection is gone or the
// deadline passed; false then.
template <typename Done>
bool receiveUntil(Done done, Clock::time_point deadline) {
    while (!done()) {
        if (!usable() && !(joined && joined->link == Link::Rejoining)) return false;
        std::optional<Message> message = joined->client->receive(deadline);
        if (!message) {
            checkConnection();
            return false;
        }
        take(std::move(*message));
    }
    return true;
}

// Before the picture is whole: another artist already in the session, or a
// chat line (the server's last ones among them).
bool takeJoin(const Message& message) {
    if (std::holds_alternative<Chat>(message) || std::holds_alternative<PastChat>(message)) {
        joined->chatBeforePicture.push_back(message);  // shown with the picture
        return true;
    }
    const auto* join = std::get_if<Join>(&message);
    if (!join) return false;
    if (join->client != joined->client->welcome().client) joined->artists[join->client] = join->handle;
    return true;
}

// The connection ended before the picture was whole: why, the session left.
std::string refused() {
    std::string why = joined->client->closeReason();
    joined.reset();
    return why.empty() ? "the server has no picture" : why;
}

}  // namespace

std::string sessionHandle(const std::string& asked) {
    std::string name = asked;
    if (name.empty())
        if (const char* user = std::getenv("USER")) name = user;
    std::erase_if(name, [](char c) { return c <= ' ' || c > '~'; });
    if (name.size() > kMaxHandleBytes) name.resize(kMaxHandleBytes);
    return name.empty() ? "artist" : name;
}

std::string joinSession(const std::string& host, unsigned short port, const std::string& handle,
                        const std::string& password, const std::string& picture,
                        const std::string& operatorPassword) {
    joined = std::make_unique<Joined>();
    joined->host = host;
    joined->port = port;
    joined->handle = sessionHandle(handle);
    joined->password = password;
    joined->operatorPassword = operatorPassword;
    joined->agreed->noteChanges();
    if (std::string why = joined->client->connect(host, port, joined->handle, password, operatorPassword); !why.empty()) {
        joined.reset();
        return why;
    }
    // Arrivals wake the editor's wait (the network thread touches nothing else).
    joined->client->setArrivalSignal(platform::wakeHost);
    // The picture list: the one asked for (or the only one) opens at once;
    // among several, with nothing asked, the choice waits for the display.
    while (std::optional<Message> message = joined->client->receive()) {
        if (takeJoin(*message)) continue;
        const auto* list = std::get_if<PictureList>(&*message);
        if (!list) continue;
        joined->pictures = *list;
        if (picture.empty() && list->pictures.size() > 1) {
            joined->toChoose = *list;
            return {};
        }
        std::uint16_t index = 0;
        if (std::string why = choosePicture(*list, picture, index); !why.empty()) {
            joined.reset();
            return why;
        }
        return openSessionPicture(index);
    }
    return refused();
}

void dropJoinedSession() {
    if (joined) joined->client->close();
    joined.reset();
}

const PictureList* sessionPicturesToChoose() { return joined && joined->toChoose ? &*joined->toChoose : nullptr; }

std::string openSessionPicture(std::uint16_t index) {
    if (!joined) return "not joined";
    joined->toChoose.reset();
    joined->client->send(Open{index});
    // The others already there, then the picture whole.
    bool started = false;
    while (std::optional<Message> message = joined->client->receive()) {
        if (!takeJoin(*message) && takePicturePart(*joined->agreed, started, *message)) return {};
    }
    return refused();
}

const PictureList& sessionPictures() { return joined->pictures; }
std::uint16_t sessionPictureIndex() { return joined ? joined->picture : 0; }

std::string switchSessionPicture(std::uint16_t index) {
    if (!usable()) return "the session is lost for now";
    if (index >= joined->pictures.pictures.size()) return "no such picture";
    settleJoinedSession();  // what was drawn reaches the server first
    if (!usable()) return "the session is lost for now";
    // Page 1 starts blank, without the steps of the picture before; the
    // others' cursors go until their next move on this picture.
    const std::vector<Cell> blank(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines),
                                  blankCell);
    applyCells(kSessionPage, CellRect{1, 1, canvasWidth, canvasLines}, blank, kRemote);
    forgetHistory();
    for (const auto& [client, handle] : joined->artists) artistLeft(client);
    joined->agreed = std::make_unique<SessionPicture>("");
    joined->agreed->noteChanges();
    joined->askedSize = {};
    joined->restoring.reset();
    joined->client->send(Open{index});
    bool started = false;
    while (std::optional<Message> message = joined->client->receive()) {
        if (takeJoin(*message)) continue;
        if (const auto* leave = std::get_if<Leave>(&*message)) {
            joined->artists.erase(leave->client);
        } else if (const auto* list = std::get_if<PictureList>(&*message)) {
            joined->pictures = *list;
        } else if (takePicturePart(*joined->agreed, started, *message)) {
            showJoinedPicture();
            return {};
        }
    }
    lost(joined->client->closeReason());
    return "the session was lost";
}

std::string pastCanvasNotice(const Document& picture) {
    std::string past;
    const auto span = [](int first, int last) {
        return "|15" + std::to_string(first) + "|07-|15" + std::to_string(last);
    };
    const int lastLine = picture.lastUsedLine();
    if (lastLine > canvasLines) past = "|07lines " + span(canvasLines + 1, lastLine);
    int lastColumn = 0;
    for (int line = 1; line <= picture.lines && picture.width > canvasWidth; ++line)
        for (int column = picture.width; column > std::max(canvasWidth, lastColumn); --column)
            if (picture.cells.line[line][column - 1] != blankCell) {
                lastColumn = column;
                break;
            }
    if (lastColumn > 0) past += (past.empty() ? "|07" : "|08, |07") + std::string("columns ") + span(canvasWidth + 1, lastColumn);
    if (past.empty()) return {};
    return "|07Past this canvas|08: " + past +
           (lastLine > canvasLines && !canvasSizedByMemory ? hostWording(Wording::MoreLines, " |08(|07/MAX gives more lines|08)") : "");
}

void showJoinedPicture() {
    if (!joined) return;
    keepOwnChangesOnly(true);
    const Document& picture = joined->agreed->document();
    const int width = std::min<int>(canvasWidth, picture.width);
    const int lines = std::min<int>(canvasLines, picture.lines);
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(lines));
    for (int line = 1; line <= lines; ++line) {
        const Cell* from = picture.cells.line[line];
        cells.insert(cells.end(), from, from + width);
    }
    if (width > 0 && lines > 0) applyCells(kSessionPage, CellRect{1, 1, width, lines}, cells, kRemote);
    applyPictureSize(kSessionPage, {width, lines}, kRemote);
    applyPalette(kSessionPage, std::span<const std::uint8_t, 192>(picture.look.palette), kRemote);
    applyFont(kSessionPage, std::span<const std::uint8_t, 4096>(picture.look.font), kRemote);
    takeShadow();
    takeSessionSauce(sauceFields(joined->agreed->sauce()));
    for (const auto& [client, handle] : joined->artists) artistJoined(client, handle);
    for (const Message& line : joined->chatBeforePicture) takeChat(line);
    joined->chatBeforePicture.clear();
    std::string who;
    for (const auto& [client, handle] : joined->artists) who += (who.empty() ? "" : ", ") + handle;
    const std::string& handle = joined->client->welcome().handle;
    noticeAfterRedraw("|07Drawing together" +
                      (handle != joined->handle ? " as |15" + handle + "|07 (" + joined->handle + " is taken)" : "") +
                      (who.empty() ? std::string(" (nobody else here yet)") : " with |15" + who));
    if (std::string past = pastCanvasNotice(picture); !past.empty()) noticeAfterRedraw(std::move(past));
}

void stepJoinedSession() {
    if (!joined) return;
    checkConnection();
    retryConnection(false);
    if (joined->link == Link::Rejoining) takeArrived();
    if (!usable()) return;
    if (currentPage == kSessionPage) {
        sendPictureSize();
        sendDrawnCells();
        sendDrawnLook();
        if (std::optional<Sauce> sauce = drawnSessionSauce()) send(std::move(*sauce));
        if (joined->restoring) {
            joined->client->send(Restored{joined->picture, *joined->restoring});
            joined->restoring.reset();
        }
        sendOwnCursor(false);
    }
    expireChat(Clock::now());
    takeArrived();
    checkConnection();
}

void catchUpJoinedSession(std::uint32_t sequence) {
    if (!joined) return;
    checkConnection();
    retryConnection(true);
    const Clock::time_point never = Clock::time_point::max();
    if (joined->link == Link::Rejoining) receiveUntil([] { return joined->link != Link::Rejoining; }, never);
    stepJoinedSession();
    receiveUntil([sequence] { return joined->agreed->sequence() >= sequence; }, never);
}

bool settleJoinedSession() {
    stepJoinedSession();
    if (usable() && currentPage == kSessionPage) sendOwnCursor(true);
    return receiveUntil([] { return joined->echoedTag == joined->lastTag; }, Clock::now() + kSettleWait);
}

std::string leaveJoinedSession() {
    if (!joined) return {};
    std::string note;
    if (!usable()) {
        note = "The session was lost: what was drawn since is only in this editor's copy.\n";
    } else {
        writeMessageLine("Handing what you drew to the session...");
        platform::presentProgress();
        if (!settleJoinedSession())
            note = "The session's server did not take everything drawn within 5 seconds: some of it is only in "
                   "this editor's copy.\n";
    }
    joined->client->close();
    return note;
}

void sendSessionChat(const std::string& text) {
    if (usable() && !text.empty()) sendAside(Chat{{}, text});
}

std::string takeSessionLine() { return joined ? std::exchange(joined->line, {}) : std::string(); }

std::string sessionStatusField(int width) {
    if (!joined || joined->toChoose) return {};
    switch (joined->link) {
        case Link::Joined: return whoIsInField(width);
        case Link::Lost: return sessionTroubleField(width, "session lost: trying again");
        case Link::Rejoining: return sessionTroubleField(width, "session lost: rejoining");
        case Link::GaveUp: return sessionTroubleField(width, "session lost");
    }
    return {};
}

void markSessionArrivals() {
    if (!usable() || currentPage != kSessionPage) return;
    // The own cursor where it stands: once it is back, all the server had
    // ordered before it is here.
    Cursor cursor;
    cursor.column = static_cast<std::uint16_t>(viewport.scrollX + viewport.cursorX - 1);
    cursor.line = static_cast<std::uint32_t>(viewport.scrollY + viewport.cursorY - 1);
    sendAside(cursor);
}

bool sessionArrivalsPending() {
    if (!joined) return false;
    if (joined->link == Link::Rejoining) return true;
    return usable() && (joined->echoedTag != joined->lastTag || joined->cursorsBack < joined->cursorsSent);
}

bool sessionJoined() { return usable(); }
int sessionPictureWidth() {
    if (!joined) return 0;
    if (!joined->toChoose) return joined->agreed->width();
    int widest = 0;
    for (const PictureEntry& entry : joined->toChoose->pictures) widest = std::max<int>(widest, entry.width);
    return widest;
}
std::uint32_t sessionSequence() { return joined ? joined->agreed->sequence() : 0; }
std::vector<std::string> sessionArtists() {
    std::vector<std::string> names;
    if (joined)
        for (const auto& [client, handle] : joined->artists) names.push_back(handle);
    return names;
}
