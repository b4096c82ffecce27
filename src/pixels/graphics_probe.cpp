#include "pixels/graphics_probe.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace pixels {
namespace {

// The numeric parameters of a control sequence body ("1;2;3"); -1 for an empty one.
std::vector<int> parameters(std::string_view body) {
    std::vector<int> values{-1};
    for (const char c : body) {
        if (c == ';') {
            values.push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& v = values.back();
            v = v < 0 ? c - '0' : (v > 100000 ? v : v * 10 + (c - '0'));
        } else {
            return {};
        }
    }
    return values;
}

}  // namespace

GraphicsSupport parseGraphicsAnswers(std::string_view in) {
    GraphicsSupport support;
    bool kitty = false, sixel = false;
    for (std::size_t at = in.find('\x1b'); at != std::string_view::npos && at + 1 < in.size();
         at = in.find('\x1b', at + 1)) {
        if (in[at + 1] == '_') {
            // ESC _ G i=31 ; OK ESC \ : the kitty query's answer.
            const std::size_t end = in.find("\x1b\\", at + 2);
            if (end == std::string_view::npos) break;
            const std::string_view body = in.substr(at + 2, end - at - 2);
            if (body.size() > 1 && body[0] == 'G' && body.find("i=31") != std::string_view::npos &&
                body.substr(body.find(';') == std::string_view::npos ? body.size() : body.find(';')) == ";OK")
                kitty = true;
            at = end;
            continue;
        }
        if (in[at + 1] != '[' || at + 2 >= in.size() || in[at + 2] != '?') continue;
        // ESC [ ? params final
        std::size_t end = at + 3;
        while (end < in.size() && ((in[end] >= '0' && in[end] <= '9') || in[end] == ';')) ++end;
        if (end >= in.size()) break;
        const std::vector<int> values = parameters(in.substr(at + 3, end - at - 3));
        if (in[end] == 'c') {
            for (std::size_t i = 1; i < values.size(); ++i) sixel = sixel || values[i] == 4;
            support.answered = true;
        } else if (in[end] == 'S' && values.size() == 3 && values[0] == 1 && values[1] == 0 && values[2] > 0) {
            support.colourRegisters = values[2];
        }
        at = end;
    }
    support.protocol = kitty ? GraphicsProtocol::Kitty : sixel ? GraphicsProtocol::Sixel : GraphicsProtocol::None;
    return support;
}

GraphicsSupport probeGraphics(int inFd, int outFd, int timeoutMs) {
    termios original{};
    const bool terminal = ::tcgetattr(inFd, &original) == 0;
    if (terminal) {
        termios raw = original;
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(inFd, TCSANOW, &raw);
    }
    GraphicsSupport support;
    std::string answers;
    const char* question = kGraphicsQuestions;
    std::size_t left = sizeof kGraphicsQuestions - 1;
    while (left > 0) {
        const ssize_t n = ::write(outFd, question, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        question += n;
        left -= static_cast<std::size_t>(n);
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (left == 0 && !support.answered && answers.size() < 65536) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (wait <= 0) break;
        pollfd p{inFd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(wait));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buf[1024];
        const ssize_t n = ::read(inFd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        answers.append(buf, static_cast<std::size_t>(n));
        support = parseGraphicsAnswers(answers);
    }
    if (terminal) ::tcsetattr(inFd, TCSANOW, &original);
    return support;
}

}  // namespace pixels
