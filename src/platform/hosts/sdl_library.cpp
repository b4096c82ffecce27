#include "platform/hosts/sdl_library.h"

#include <dlfcn.h>

namespace platform::sdl {
namespace {

// The library stays open for the rest of the run once its table is filled:
// SDL keeps threads and handlers of its own while a subsystem is up.
struct Loaded {
    Library table;
    std::string error;
    bool ok = false;
};

const Loaded& loaded() {
    static const Loaded once = [] {
        Loaded result;
        result.ok = loadFrom(kLibraryFile, result.table, result.error);
        return result;
    }();
    return once;
}

}  // namespace

bool loadFrom(const char* file, Library& table, std::string& error) {
    table = Library{};
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = std::string("the window display needs SDL 2.0.18 or later: ") +
                (reason != nullptr ? reason : file);
        return false;
    }
    std::string missing;
#define TESSARY_SDL_LOOKUP(name)                                                              \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(handle, "SDL_" #name));         \
    if (table.name == nullptr && missing.empty()) missing = "SDL_" #name;
    TESSARY_SDL_FUNCTIONS(TESSARY_SDL_LOOKUP)
#undef TESSARY_SDL_LOOKUP
    if (missing.empty()) return true;
    table = Library{};
    dlclose(handle);
    error = std::string("the window display needs SDL 2.0.18 or later: ") + file + " has no " +
            missing;
    return false;
}

const Library* library() { return loaded().ok ? &loaded().table : nullptr; }

std::string loadError() { return loaded().error; }

}  // namespace platform::sdl
