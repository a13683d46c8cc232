// The saver's X error handlers: the first protocol error is kept for the event loop to judge; a
// lost connection ends the saver with one line.
#include "x11/x11_errors.h"

#include "posix/error_line.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

XErrorRecord pending_error;
const char* program_name = "";

int record_x_error(Display*, XErrorEvent* event) {
    if (!pending_error.happened) {
        pending_error.happened = true;
        pending_error.error_code = event->error_code;
        pending_error.request_code = event->request_code;
        pending_error.resource = event->resourceid;
    }
    return 0;
}

// Xlib calls this when the connection breaks (the server ended, crashed or dropped us) and
// exits if it returns; the line says who is speaking, which Xlib's own text does not.
int report_lost_connection(Display* display) {
    print_error_line(program_name, std::string("lost the connection to the X server on display '") +
                                       DisplayString(display) + "'");
    _exit(1);
}

} // namespace

void install_x_error_handlers(const char* program) {
    program_name = program;
    XSetErrorHandler(record_x_error);
    XSetIOErrorHandler(report_lost_connection);
}

XErrorRecord take_x_error() {
    XErrorRecord error = pending_error;
    pending_error = XErrorRecord{};
    return error;
}

void begin_x_error_trap(Display* display) {
    XSync(display, False);
    pending_error = XErrorRecord{};
}

XErrorRecord end_x_error_trap(Display* display) {
    XSync(display, False);
    return take_x_error();
}

const char* describe_x_error(Display* display, const XErrorRecord& error, char* buffer,
                             int buffer_size) {
    char text[160] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    std::snprintf(buffer, static_cast<size_t>(buffer_size),
                  "X error %s (request %d, resource 0x%lx)", text, error.request_code,
                  static_cast<unsigned long>(error.resource));
    return buffer;
}
