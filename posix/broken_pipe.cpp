// SIGPIPE ignored; see broken_pipe.h.
#include "posix/broken_pipe.h"

#include <csignal>

void ignore_broken_pipe() {
    // Zero-initialised so sa_flags is 0, and the emptied mask blocks no extra signals.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}
