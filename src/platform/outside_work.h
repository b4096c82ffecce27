#pragma once

// Work outside the keys and the mouse that a scripted display's `idle`
// waits for (a drawing session's messages on their way): begin marks what is
// under way now, pending answers whether some of it has not come in yet.
// Installed by whoever does such work (as the main loop's session step is);
// unset, an idle waits for nothing.
namespace platform {

struct OutsideWork {
    void (*begin)() = nullptr;
    bool (*pending)() = nullptr;
};
void setOutsideWork(OutsideWork work);
const OutsideWork& outsideWork();

}  // namespace platform
