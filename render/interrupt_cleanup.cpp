// A fixed table of paths that the signal handler reads: no allocation or lock in the handler,
// only getpid(), unlink(), signal() and raise(), which are async-signal-safe.
#include "render/interrupt_cleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

struct ListedFile {
    char path[PATH_MAX];
    volatile std::sig_atomic_t listed;
};

// The renderer has at most four output files at a time.
ListedFile listed_files[8];

// Whether a SIGXFSZ is the kernel's notice of the file-size limit, which it sends as if the
// process had sent it to itself, rather than one that another process sent.
bool is_file_size_limit(const siginfo_t* info) {
    return info->si_code == SI_KERNEL || info->si_pid == getpid();
}

void remove_listed_files_and_stop(int signal_number, siginfo_t* info, void*) {
    if (signal_number == SIGXFSZ && is_file_size_limit(info))
        return; // the write fails with EFBIG, and the writer says so
    for (ListedFile& file : listed_files) {
        if (file.listed != 0)
            unlink(file.path);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Every signal whose default action ends the process, but those that a fault of the program
// raises (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT: a core dump tells more) and
// SIGPIPE, which the renderer ignores.
std::vector<int> stop_signals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGXCPU, SIGXFSZ};
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time)
        signals.push_back(real_time);
    return signals;
}

} // namespace

void remove_temporary_files_on_stop_signals() {
    const std::vector<int> signals = stop_signals();
    struct sigaction action {};
    action.sa_sigaction = remove_listed_files_and_stop;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    // One stop signal at a time: a second one waits until the first has cleaned up.
    for (const int signal_number : signals)
        sigaddset(&action.sa_mask, signal_number);
    for (const int signal_number : signals) {
        // A signal ignored from the start (nohup, a background job) stays ignored.
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}

int list_temporary_file(const char* path) {
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < static_cast<int>(std::size(listed_files)); ++slot) {
        ListedFile& file = listed_files[slot];
        if (file.listed != 0)
            continue;
        std::memcpy(file.path, path, length + 1);
        // The handler must see the whole path before it sees the slot as listed.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        file.listed = 1;
        return slot;
    }
    return -1;
}

void unlist_temporary_file(int slot) {
    if (slot >= 0 && slot < static_cast<int>(std::size(listed_files)))
        listed_files[slot].listed = 0;
}
