// The stop signals' handler does only what is async-signal-safe: it sets a flag, writes to a
// pipe and arms a one-shot timer whose handler calls _exit().
#include "x11/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr long watchdog_us = 700000;

volatile std::sig_atomic_t stop_signal_arrived = 0;
int wake_pipe[2] = {-1, -1};

void end_now(int) {
    _exit(0);
}

void note_stop_signal(int) {
    const int saved_errno = errno;
    if (stop_signal_arrived == 0) {
        stop_signal_arrived = 1;
        itimerval watchdog{};
        watchdog.it_value.tv_usec = watchdog_us;
        setitimer(ITIMER_REAL, &watchdog, nullptr);
    }
    const char byte = 0;
    if (write(wake_pipe[1], &byte, 1) < 0) {
        // Full: the loop has a wake-up waiting already.
    }
    errno = saved_errno;
}

} // namespace

int install_stop_signals() {
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return -1;
    struct sigaction watchdog {};
    watchdog.sa_handler = end_now;
    sigemptyset(&watchdog.sa_mask);
    sigaction(SIGALRM, &watchdog, nullptr);

    struct sigaction stop {};
    stop.sa_handler = note_stop_signal;
    sigemptyset(&stop.sa_mask);
    // Xlib's reads and writes carry on after the handler; poll() still returns early.
    stop.sa_flags = SA_RESTART;
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal_number, &stop, nullptr);
    return wake_pipe[0];
}

bool stop_requested() {
    return stop_signal_arrived != 0;
}
