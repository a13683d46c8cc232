// Writes the renderer's output files without harming what the path already names: a regular file
// is replaced completely or not at all, while a device, a pipe or a socket is written in place.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// The path that names standard output.
constexpr const char* standard_output_path = "-";

// Calls `write` with a stream open on `path` and returns true when everything reached it:
// - "-": standard output, flushed and left open.
// - one of the process's own descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a
//   symbolic link to one): written through that descriptor, whatever it is open on.
// - a new path or an existing regular file (also through symbolic links): the bytes go to a
//   temporary file in the target's folder, are flushed to disk and then renamed over the target,
//   which keeps its permissions. On failure the temporary file is removed and an existing file is
//   left exactly as it was. A regular file that the caller may not write is refused.
// - anything else that exists (a character device, a FIFO, a socket, or a symbolic link to one):
//   opened and written directly, never replaced.
// On failure `error` holds one line: "cannot write 'PATH': reason".
bool write_output_file(const std::string& path, const std::function<bool(std::FILE*)>& write,
                       std::string& error);
