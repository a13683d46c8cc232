// Temporary files that a stop signal (SIGINT, SIGTERM, SIGHUP) must not leave behind: the handler
// removes every file still listed, then ends the process by the same signal, as if it had not
// been caught.
#pragma once

// Installs the handler for SIGINT, SIGTERM and SIGHUP, except for those ignored from the start
// (as nohup does). Once, early in main().
void remove_temporary_files_on_stop_signals();

// Lists a temporary file; returns its slot, or -1 when all slots are taken (the file is then
// left to the caller alone). The path is copied.
int list_temporary_file(const char* path);

// Takes the file off the list (after it was renamed or removed). A slot of -1 is ignored.
void unlist_temporary_file(int slot);
