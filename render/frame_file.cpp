// Reading the wanted frame with its size checked first and the read bounded.
#include "render/frame_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "-" is shown as "standard input" and any other path in single quotes.
std::string shown_name(const std::string& path) {
    return path == "-" ? "standard input" : "'" + path + "'";
}

// `held` is a string so a caller can pass "more than N" when the input was not read to its end.
std::string size_mismatch(const std::string& path, const std::string& held, size_t frame_size) {
    return shown_name(path) + " holds " + held + " bytes, a frame at this depth and scale has " +
           std::to_string(frame_size);
}

} // namespace

bool read_frame_file(const std::string& path, size_t frame_size, std::vector<uint8_t>& bytes,
                     std::string& error) {
    const bool standard_input = path == "-";
    // Standard input is used as it is and never closed; only a descriptor opened here is closed,
    // on every path.
    const int descriptor =
        standard_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        error = "cannot read " + shown_name(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    // Only a regular file has a size to trust. If fstat fails, or the input is a pipe or device,
    // this is skipped and counting decides instead. For example, a 1,228,801-byte file where a
    // frame is 1,228,800 is refused with its size before any read.
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<unsigned long long>(status.st_size) != frame_size) {
        error = size_mismatch(path, std::to_string(status.st_size), frame_size);
        if (!standard_input)
            close(descriptor);
        return false;
    }
    // One byte more than a frame tells a longer input from an exact one.
    bytes.assign(frame_size + 1, 0);
    size_t got = 0;
    int read_errno = 0;
    // The loop stops after frame_size + 1 bytes, at end of input (a count of 0), or at an error;
    // EINTR is retried.
    while (got < bytes.size()) {
        const ssize_t count = read(descriptor, bytes.data() + got, bytes.size() - got);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            read_errno = errno;
        if (count <= 0)
            break;
        got += static_cast<size_t>(count);
    }
    if (!standard_input)
        close(descriptor);
    // A read error takes precedence over a short count, so the message names the error rather than
    // a size.
    if (read_errno != 0) {
        error = "cannot read " + shown_name(path) + ": " + std::strerror(read_errno);
        return false;
    }
    // With frame_size 100, a pipe of 250 bytes stops at 101 and reports "holds more than 100
    // bytes", while a pipe of 60 reports "holds 60 bytes".
    if (got != frame_size) {
        error = size_mismatch(path,
                              got > frame_size ? "more than " + std::to_string(frame_size)
                                               : std::to_string(got),
                              frame_size);
        return false;
    }
    // The spare byte is dropped so `bytes` holds exactly one frame.
    bytes.resize(frame_size);
    return true;
}
