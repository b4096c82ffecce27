#include "session/joined_session.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include "console/notices.h"
#include "core/canvas.h"
#include "editing/page_operations.h"
#include "session/session_client.h"
#include "session/session_picture.h"

namespace {

using namespace session;

constexpr int kSessionPage = 1;
constexpr char kRemote[] = "remote";

struct Joined {
    SessionClient client;
    SessionPicture agreed{""};  // the server's picture, as far as it has arrived
    std::uint16_t picture = 0;
    // Page 1 as it was after the last step: what was sent or applied. What
    // differs from it now was drawn since.
    std::vector<Cell> shadow;
    PaletteAndFont shadowLook{};
    std::uint32_t lastTag = 0;     // of the last change sent
    std::uint32_t echoedTag = 0;   // of the last own change the server sent back
    std::map<std::uint16_t, std::string> artists;
    bool broken = false;           // said once: the connection or the copy is gone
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
        std::ranges::copy(row, &shadowCell(1, line));
    }
    readLook(kSessionPage, joined->shadowLook);
}

void send(Message message) {
    stampOf(message)->picture = joined->picture;
    stampOf(message)->tag = ++joined->lastTag;
    joined->client.send(message);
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
    const int lines = std::min<int>(canvasLines, static_cast<int>(joined->agreed.lines()));
    const int width = std::min<int>(canvasWidth, joined->agreed.width());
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
    }
}

void lost(const std::string& why) {
    if (joined->broken) return;
    joined->broken = true;
    noticeAfterRedraw("|15Session lost: |07" + why + "|15 (the picture stays; Alt+S saves it)");
}

// One message from the server, in its order.
void take(Message message) {
    if (const auto* join = std::get_if<Join>(&message)) {
        joined->artists[join->client] = join->handle;
        noticeAfterRedraw("|15" + join->handle + "|07 joined the session");
        return;
    }
    if (const auto* leave = std::get_if<Leave>(&message)) {
        const auto found = joined->artists.find(leave->client);
        if (found == joined->artists.end()) return;
        noticeAfterRedraw("|15" + found->second + "|07 left the session");
        joined->artists.erase(found);
        return;
    }
    if (!isChange(message)) return;
    const Stamp stamp = *stampOf(message);
    if (stamp.picture != joined->picture) return;
    if (!joined->agreed.follow(message)) return lost("a change went missing");
    if (stamp.author == joined->client.welcome().client && stamp.sequence != 0) joined->echoedTag = stamp.tag;
    applyRemote(message);
}

bool usable() { return joined && !joined->broken; }

void checkConnection() {
    if (usable() && !joined->client.connected()) lost(joined->client.closeReason());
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

std::string joinSession(const std::string& host, unsigned short port, const std::string& handle) {
    joined = std::make_unique<Joined>();
    if (std::string why = joined->client.connect(host, port, sessionHandle(handle)); !why.empty()) {
        joined.reset();
        return why;
    }
    joined->client.send(Open{0});
    // The picture list, the others already there, then the picture whole:
    // it is complete when its SAUCE description (the last part) arrived.
    bool started = false;
    while (std::optional<Message> message = joined->client.receive()) {
        if (const auto* list = std::get_if<PictureList>(&*message); list && list->pictures.empty()) break;
        if (const auto* start = std::get_if<PictureStart>(&*message)) {
            joined->agreed.start(*start);
            joined->picture = start->picture;
            started = true;
        } else if (std::holds_alternative<Join>(*message)) {
            const auto& join = std::get<Join>(*message);
            joined->artists[join.client] = join.handle;
        } else if (started && isChange(*message)) {
            const bool last = std::holds_alternative<Sauce>(*message);
            joined->agreed.follow(std::move(*message));
            if (last) return {};
        }
    }
    std::string why = joined->client.closeReason();
    joined.reset();
    return why.empty() ? "the server has no picture" : why;
}

void showJoinedPicture() {
    if (!joined) return;
    const Document& picture = joined->agreed.document();
    const int width = std::min<int>(canvasWidth, picture.width);
    const int lines = std::min<int>(canvasLines, picture.lines);
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(lines));
    for (int line = 1; line <= lines; ++line) {
        const Cell* from = picture.cells.line[line];
        cells.insert(cells.end(), from, from + width);
    }
    if (width > 0 && lines > 0) applyCells(kSessionPage, CellRect{1, 1, width, lines}, cells, kRemote);
    applyPalette(kSessionPage, std::span<const std::uint8_t, 192>(picture.look.palette), kRemote);
    applyFont(kSessionPage, std::span<const std::uint8_t, 4096>(picture.look.font), kRemote);
    takeShadow();
    std::string who;
    for (const auto& [client, handle] : joined->artists) who += (who.empty() ? "" : ", ") + handle;
    noticeAfterRedraw("|07Drawing together" + (who.empty() ? std::string(" (nobody else here yet)") : " with |15" + who));
}

void stepJoinedSession() {
    checkConnection();
    if (!usable()) return;
    if (currentPage == kSessionPage) {
        sendDrawnCells();
        sendDrawnLook();
    }
    for (Message& message : joined->client.poll()) take(std::move(message));
    checkConnection();
}

void catchUpJoinedSession(std::uint32_t sequence) {
    stepJoinedSession();
    while (usable() && joined->agreed.sequence() < sequence) {
        std::optional<Message> message = joined->client.receive();
        if (!message) break;
        take(std::move(*message));
    }
}

void settleJoinedSession() {
    stepJoinedSession();
    while (usable() && joined->echoedTag != joined->lastTag) {
        std::optional<Message> message = joined->client.receive();
        if (!message) break;
        take(std::move(*message));
    }
}

void leaveJoinedSession() {
    settleJoinedSession();
    if (joined) joined->client.close();
}

bool sessionJoined() { return usable(); }
int sessionPictureWidth() { return joined ? joined->agreed.width() : 0; }
std::uint32_t sessionSequence() { return joined ? joined->agreed.sequence() : 0; }
std::vector<std::string> sessionArtists() {
    std::vector<std::string> names;
    if (joined)
        for (const auto& [client, handle] : joined->artists) names.push_back(handle);
    return names;
}
