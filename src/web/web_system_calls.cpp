#include <spawn.h>
#include <signal.h>

#include <cerrno>

// Calls the browser's C library declares but does not have. A page starts no
// child programs (the DOS shell and external viewers say they could not
// start), and the crash handler runs on the ordinary stack.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}

extern "C" int sigaltstack(const stack_t*, stack_t*) {
    errno = ENOSYS;
    return -1;
}
