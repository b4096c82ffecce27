#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hosts/pointer_cells.h"
#include "platform/hosts/screen_watch.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "web/web_keys.h"
#include "web/work_keeper.h"

// The page's side (web/page.js) keeps the events in Module.tessary.events.
// Each event is a list: kind, then its numbers and texts.
EM_JS(int, web_next_event, (int* numbers), {
    const events = Module.tessary.events;
    if (events.length === 0) return 0;
    const event = events.shift();
    Module.tessary.current = event;
    for (let i = 0; i < 4; ++i) HEAP32[(numbers >> 2) + i] = event.numbers[i] | 0;
    return event.kind;
});

// Copies text number `which` of the current event into out (size bytes);
// answers the bytes it needs, terminator included.
EM_JS(int, web_event_text, (int which, char* out, int size), {
    const text = Module.tessary.current.texts[which] || "";
    const needed = lengthBytesUTF8(text) + 1;
    if (needed <= size) stringToUTF8(text, out, size);
    return needed;
});

EM_ASYNC_JS(void, web_wait, (int timeoutMs), {
    if (Module.tessary.events.length > 0) return;
    await new Promise(resolve => {
        const timer = setTimeout(() => { Module.tessary.wake = null; resolve(); }, timeoutMs);
        Module.tessary.wake = () => { clearTimeout(timer); Module.tessary.wake = null; resolve(); };
    });
});

// Ends a wait at once (a message from the session arrived meanwhile).
EM_JS(void, web_wake, (), {
    if (Module.tessary.wake) Module.tessary.wake();
});

EM_JS(void, web_draw, (const std::uint8_t* rgba, int width, int height, int phases), {
    Module.tessary.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, phases);
});

EM_JS(void, web_offer_download, (const char* path), { Module.tessary.offerDownload(UTF8ToString(path)); });

EM_JS(void, web_keep_storage, (), { Module.tessary.keepStorage(); });

EM_JS(void, web_say, (const char* text), { Module.tessary.say(UTF8ToString(text)); });

// The page's kept work (web/page.js keeps it in the browser's storage).
EM_JS(void, web_keep_work, (const std::uint8_t* bytes, int size, int unsaved, const char* summary), {
    Module.tessary.keepWork(HEAPU8.slice(bytes, bytes + size), unsaved !== 0, UTF8ToString(summary));
});

// The length of the kept work the page hands back (-1 none), and its bytes.
EM_JS(int, web_offered_work_size, (), {
    return Module.tessary.restoring ? Module.tessary.restoring.length : -1;
});
EM_JS(void, web_take_offered_work, (std::uint8_t* out), { HEAPU8.set(Module.tessary.restoring, out); });

EM_JS(void, web_work_restored, (const char* text), { Module.tessary.workRestored(UTF8ToString(text)); });

namespace web {
namespace {

enum EventKind { None, KeyDown, KeyUp, Pointer, Paste, Blur, Redraw, SavePng, KeepWork, RestoreWork };

// How often the program looks whether the page's work changed.
constexpr double kWorkCheckMs = 1000;

class WebHost final : public platform::Host {
public:
    void present() override {
        if (!screen_.frameDue(static_cast<std::uint64_t>(emscripten_get_now()))) return;
        const platform::raster::Image& image = screen_.image();
        rgba_.resize(image.pixels.size() * 4);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            const std::uint32_t pixel = image.pixels[i];
            rgba_[4 * i] = static_cast<std::uint8_t>(pixel >> 16);
            rgba_[4 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
            rgba_[4 * i + 2] = static_cast<std::uint8_t>(pixel);
            rgba_[4 * i + 3] = 255;
        }
        web_draw(rgba_.data(), image.width, image.height,
                 (screen_.characterPhase() ? 1 : 0) | (screen_.cursorPhase() ? 2 : 0));
    }

    void wake() override { web_wake(); }

    void poll(int timeoutMs) override {
        paste_.feed();
        if (timeoutMs > 0 && !takeEvents())
            web_wait(std::min(screen_.waitLimit(static_cast<std::uint64_t>(emscripten_get_now()), timeoutMs),
                              workWaitLimit()));
        takeEvents();
        paste_.feed();
        keepWork(false);
        present();
    }

private:
    // How long a wait may last before the work is looked at again.
    int workWaitLimit() const {
        if (!keptWork) return INT_MAX;
        return static_cast<int>(std::max(1.0, workDue_ - emscripten_get_now()));
    }

    // Hands the page its work when it changed, and stores the files changed
    // meanwhile (a settings dialog's, for one): at most a second apart, at
    // once when asked (now).
    void keepWork(bool now) {
        const double at = emscripten_get_now();
        if (!keptWork || (!now && at < workDue_)) return;
        workDue_ = at + kWorkCheckMs;
        web_keep_storage();
        if (const auto kept = keptWork->check())
            web_keep_work(kept->bytes.data(), static_cast<int>(kept->bytes.size()), kept->unsaved,
                          kept->summary.c_str());
    }

    // The work the page offered back, into the pages, kept at once as this tab's.
    void restoreWork() {
        const int size = web_offered_work_size();
        if (!keptWork || size < 0) return;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        web_take_offered_work(bytes.data());
        const std::string said = keptWork->restore(bytes);
        keepWork(true);
        web_work_restored(said.c_str());
    }

    // Takes every queued event; true when there was one.
    bool takeEvents() {
        bool any = false;
        int numbers[4] = {};
        while (const int kind = web_next_event(numbers)) {
            any = true;
            handle(kind, numbers);
        }
        return any;
    }

    std::string text(int which) {
        std::string out(64, '\0');
        int needed = web_event_text(which, out.data(), static_cast<int>(out.size()));
        if (needed > static_cast<int>(out.size())) {
            out.resize(static_cast<std::size_t>(needed));
            needed = web_event_text(which, out.data(), needed);
        }
        out.resize(static_cast<std::size_t>(needed - 1));
        return out;
    }

    static DomModifiers modifiers(int bits) {
        DomModifiers m;
        m.shift = bits & 1;
        m.ctrl = bits & 2;
        m.alt = bits & 4;
        m.altGraph = bits & 8;
        m.numLock = bits & 16;
        m.capsLock = bits & 32;
        m.scrollLock = bits & 64;
        return m;
    }

    void handle(int kind, const int* n) {
        switch (kind) {
        case KeyDown: {
            const std::string code = text(0);
            // Esc stops a paste still being typed (and is taken by it).
            if (code == "Escape" && !paste_.empty()) {
                paste_.cancel();
                break;
            }
            keys_.keyDown(code, text(1), modifiers(n[0]));
            break;
        }
        case KeyUp:
            keys_.keyUp(text(0), modifiers(n[0]));
            break;
        case Pointer: {
            // Dots of the screen image; the canvas shows the image whole.
            const platform::raster::Image& image = screen_.image();
            pointer_.movedToDot(n[0], n[1], image.width, image.height, {0, 0, image.width, image.height});
            platform::mouse::hostButtons(static_cast<std::uint16_t>(n[2]));
            break;
        }
        case Paste:
            paste_.add(text(0));
            break;
        case Blur:
            keys_.reset();
            platform::keyboard::setShiftFlags(0);
            platform::mouse::hostButtons(0);
            break;
        case Redraw:
            screen_.invalidate();
            break;
        case SavePng:
            if (pngRequested) pngRequested();
            break;
        case KeepWork:
            keepWork(true);
            break;
        case RestoreWork:
            restoreWork();
            break;
        default:
            break;
        }
    }

    platform::ScreenWatch screen_;
    platform::PointerCells pointer_;
    DomKeyboard keys_;
    PasteFeed paste_;
    std::vector<std::uint8_t> rgba_;
    double workDue_ = 0;
};

}  // namespace

void (*pngRequested)() = nullptr;
WorkKeeper* keptWork = nullptr;

std::unique_ptr<platform::Host> makeWebHost() { return std::make_unique<WebHost>(); }

void offerDownload(const std::string& path) { web_offer_download(path.c_str()); }

void keepStorage() { web_keep_storage(); }

void say(const std::string& text) { web_say(text.c_str()); }

}  // namespace web

// The page is the only display of the browser build.
std::unique_ptr<platform::Host> platform::makeHost(HostChoice, bool, PixelChoice, ColourChoice) {
    return web::makeWebHost();
}
