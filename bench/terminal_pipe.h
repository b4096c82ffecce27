#pragma once
// A terminal for the benchmarks: the display's output goes into a large
// non-blocking pipe that drain() empties and counts; the keyboard side stays
// open and silent, as a terminal nobody types on. sized() makes the keyboard
// side a pseudo-terminal of a given size, which the display reads its size from.
#include <fcntl.h>
#include <pty.h>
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
    // A terminal of columns x rows cells of cellWidth x cellHeight pixels.
    void sized(int columns, int rows, int cellWidth, int cellHeight) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_xpixel = static_cast<unsigned short>(columns * cellWidth);
        ws.ws_ypixel = static_cast<unsigned short>(rows * cellHeight);
        int master = -1, slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return;
        close(in);
        close(keyboard);
        in = slave;
        keyboard = master;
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
