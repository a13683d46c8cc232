// Asynchronous X protocol errors, collected instead of ending the process, so that the saver can
// tell "its window was destroyed" (a normal end) from a real failure; and the end of the
// connection, told in the saver's own words.
#pragma once

#include <X11/Xlib.h>

struct XErrorRecord {
    bool happened = false;
    unsigned char error_code = 0;
    unsigned char request_code = 0;
    XID resource = 0;
};

// Installs the collecting handler, and the handler of a lost connection, which prints one line
// that starts with `program` and names the display, and ends the process with status 1 (Xlib
// cannot go on after it). A write to a closed connection reaches that handler only while SIGPIPE
// is ignored (ignore_broken_pipe). Call once after the display is open; `program` must outlive
// the process's use of the display.
void install_x_error_handlers(const char* program);

// The first error since the last take_x_error() or trap, then forgets it.
XErrorRecord take_x_error();

// Brackets a request whose failure is expected and answered locally (such as attaching shared
// memory): end_x_error_trap syncs and returns the error the requests caused, if any.
void begin_x_error_trap(Display* display);
XErrorRecord end_x_error_trap(Display* display);

// One line describing an error, for messages on standard error.
const char* describe_x_error(Display* display, const XErrorRecord& error, char* buffer,
                             int buffer_size);
