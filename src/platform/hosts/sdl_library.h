#pragma once
#include <SDL.h>

#include <string>

// libSDL2 for the window display, opened when the window display is chosen
// or tried, not when the program starts: terminal and headless runs never
// load SDL and the libraries it depends on. The program is compiled against
// SDL's headers (types, constants, function signatures) but not linked with
// it; every SDL function the window display calls goes through this table,
// so calling one directly fails at link time.
namespace platform::sdl {

// The functions looked up, by their names without "SDL_". The last few drive
// the window from outside (the window display's tests feed it events and read
// its pixels back).
#define TESSARY_SDL_FUNCTIONS(F)                                                              \
    F(CaptureMouse) F(CreateRenderer) F(CreateTexture) F(CreateWindow) F(DestroyRenderer)     \
    F(DestroyTexture) F(DestroyWindow) F(GetCurrentVideoDriver) F(GetDisplayUsableBounds)     \
    F(GetError) F(GetRendererOutputSize) F(GetTicks64) F(HideWindow) F(InitSubSystem)         \
    F(PollEvent) F(QuitSubSystem) F(RaiseWindow) F(RenderClear) F(RenderCopy)                 \
    F(RenderPresent) F(SetHint) F(SetRenderDrawColor) F(SetWindowMinimumSize) F(ShowWindow)   \
    F(StartTextInput) F(StopTextInput) F(UpdateTexture) F(WaitEventTimeout)                   \
    F(GetWindowID) F(PushEvent) F(RenderReadPixels) F(SetWindowSize)

struct Library {
#define TESSARY_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    TESSARY_SDL_FUNCTIONS(TESSARY_SDL_POINTER)
#undef TESSARY_SDL_POINTER
};

// The shared library's run-time name (Debian package libsdl2-2.0-0).
inline constexpr const char* kLibraryFile = "libSDL2-2.0.so.0";

// Opens kLibraryFile on the first call and fills the table; later calls give
// the same answer. nullptr when the library or one of its functions is
// missing; loadError() then says which.
const Library* library();
std::string loadError();

// Fills `table` from the shared library `file` (a name the dynamic loader
// searches for, or a path). False, with the reason in `error`, when the file
// cannot be opened or lacks one of the functions; the table is then left
// empty and the file closed again.
bool loadFrom(const char* file, Library& table, std::string& error);

}  // namespace platform::sdl
