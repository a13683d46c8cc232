// One way for the Unix programs to outlive a reader that went away.
#pragma once

// Ignores SIGPIPE, so that a write to a pipe, socket or X connection whose other end has closed
// fails with EPIPE, which the program reports in its own words, instead of ending it silently
// with status 141. Once, at start.
void ignore_broken_pipe();
