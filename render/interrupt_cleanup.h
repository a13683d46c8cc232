// Temporary files that a stop signal must not leave behind: the handler removes every file still
// listed, then ends the process by the same signal, as if it had not been caught. Stop signals
// are all those whose default action ends the process and that tell of no fault in the program
// itself: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
// SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU, SIGXFSZ and the real-time signals. SIGPIPE is not one: the
// renderer ignores it (posix/broken_pipe.h), so a reader that goes away is a write error.
#pragma once

// Installs the handler for every stop signal, except for those ignored from the start (as nohup
// does). A SIGXFSZ that the kernel sends for the file-size limit (ulimit -f) does not stop the
// process: the write that passed the limit fails with EFBIG, a write error like any other. Once,
// early in main().
void remove_temporary_files_on_stop_signals();

// Lists a temporary file; returns its slot, or -1 when all slots are taken (the file is then
// left to the caller alone). The path is copied.
int list_temporary_file(const char* path);

// Takes the file off the list (after it was renamed or removed). A slot of -1 is ignored.
void unlist_temporary_file(int slot);
