// A fixed table of paths that the signal handler reads: no allocation or lock in the handler,
// only unlink(), signal() and raise(), which are async-signal-safe.
#include "render/interrupt_cleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace {

struct ListedFile {
    char path[PATH_MAX];
    volatile std::sig_atomic_t listed;
};

// The renderer has at most four output files at a time.
ListedFile listed_files[8];

void remove_listed_files_and_stop(int signal_number) {
    for (ListedFile& file : listed_files) {
        if (file.listed != 0)
            unlink(file.path);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

void remove_temporary_files_on_stop_signals() {
    struct sigaction action {};
    action.sa_handler = remove_listed_files_and_stop;
    sigemptyset(&action.sa_mask);
    // One stop signal at a time: a second one waits until the first has cleaned up.
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal_number);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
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
