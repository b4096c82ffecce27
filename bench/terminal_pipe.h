#pragma once
// A terminal for the benchmarks: the display's output goes into a large
// non-blocking pipe that drain() empties and counts; the keyboard side stays
// open and silent, as a terminal nobody types on.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>

struct TerminalPipe {
    int in = -1, keyboard = -1, read = -1, write = -1;
    TerminalPipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        read = fds[0];
        write = fds[1];
        fcntl(read, F_SETPIPE_SZ, 1 << 20);
        fcntl(read, F_SETFL, O_NONBLOCK);
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        in = fds[0];
        keyboard = fds[1];
    }
    ~TerminalPipe() {
        for (int fd : {in, keyboard, read, write})
            if (fd >= 0) close(fd);
    }
    std::size_t drain() const {
        char buf[65536];
        std::size_t total = 0;
        ssize_t n;
        while ((n = ::read(read, buf, sizeof buf)) > 0) total += static_cast<std::size_t>(n);
        return total;
    }
};
