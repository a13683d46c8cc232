// The saver's X error handler: records the first error for the event loop to judge.
#include "x11/x11_errors.h"

#include <cstdio>

namespace {

XErrorRecord pending_error;

int record_x_error(Display*, XErrorEvent* event) {
    if (!pending_error.happened) {
        pending_error.happened = true;
        pending_error.error_code = event->error_code;
        pending_error.request_code = event->request_code;
        pending_error.resource = event->resourceid;
    }
    return 0;
}

} // namespace

void install_x_error_handler() {
    XSetErrorHandler(record_x_error);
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
