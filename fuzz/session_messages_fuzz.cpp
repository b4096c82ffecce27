// The session's message decoder on arbitrary frames, as a hostile client
// sends them: it never reads out of bounds, and whatever it accepts encodes
// again to exactly the bytes it was decoded from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>
#include "session/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<session::Message> messages;
    if (!session::decodeFrame(std::span<const std::uint8_t>(data, size), messages).empty()) return 0;
    std::string again;
    for (const session::Message& message : messages) session::encode(message, again);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    return 0;
}
