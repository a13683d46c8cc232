// Output files: regular files through a temporary file, a flush to disk and a rename; devices,
// pipes, sockets and standard output written in place.
#include "render/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using WriteFunction = std::function<bool(std::FILE*)>;

std::string failure_text(const std::string& path, const std::string& reason) {
    if (path == standard_output_path)
        return "cannot write to standard output: " + reason;
    return "cannot write '" + path + "': " + reason;
}

std::string reason_of(int error_number) {
    return error_number != 0 ? std::strerror(error_number) : "write failed";
}

// Runs `write` and flushes the stream; returns 0 or the errno of the first failure (-1 when the
// writer failed without one).
int write_and_flush(std::FILE* stream, const WriteFunction& write) {
    errno = 0;
    const bool written = write(stream);
    const int write_errno = errno;
    if (std::fflush(stream) != 0)
        return errno != 0 ? errno : -1;
    if (!written || std::ferror(stream) != 0)
        return write_errno != 0 ? write_errno : -1;
    return 0;
}

// Writes through `descriptor`, which the stream takes over and closes.
bool write_descriptor(int descriptor, const std::string& path, const WriteFunction& write,
                      std::string& error) {
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        error = failure_text(path, std::strerror(errno));
        close(descriptor);
        return false;
    }
    int failure = write_and_flush(stream, write);
    if (std::fclose(stream) != 0 && failure == 0)
        failure = errno != 0 ? errno : -1;
    if (failure != 0) {
        error = failure_text(path, reason_of(failure > 0 ? failure : 0));
        return false;
    }
    return true;
}

// A listening Unix socket is written through a connection to it.
int connect_to_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return -1;
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        close(descriptor);
        errno = saved;
        return -1;
    }
    return descriptor;
}

// The descriptor number in /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N; -1 for any
// other name.
int descriptor_in_name(const std::string& path) {
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
            path.size() - prefix.size() > 6)
            continue;
        int number = 0;
        for (size_t at = prefix.size(); at < path.size(); ++at) {
            if (path[at] < '0' || path[at] > '9')
                return -1;
            number = number * 10 + (path[at] - '0');
        }
        return number;
    }
    return -1;
}

// The process's own open descriptor that `path` leads to, directly or through symbolic links;
// -1 when it leads elsewhere. Such a path means "this descriptor", whatever the descriptor is
// open on (a terminal, a pipe, or a file the caller redirected to).
int own_descriptor(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        const int number = descriptor_in_name(path);
        if (number >= 0)
            return number;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0)
            return -1;
        target[length] = '\0';
        const std::string::size_type slash = path.rfind('/');
        if (target[0] == '/' || slash == std::string::npos)
            path = target;
        else
            path = path.substr(0, slash + 1) + target;
    }
    return -1;
}

// The temporary file is flushed to disk before it replaces `target`, and the folder afterwards,
// so that a crash leaves either the old file or the whole new one.
bool replace_regular_file(const std::string& path, const std::string& target,
                          const struct stat* existing, const WriteFunction& write,
                          std::string& error) {
    if (existing != nullptr && access(target.c_str(), W_OK) != 0) {
        error = failure_text(path, std::strerror(errno));
        return false;
    }
    std::string temporary = target + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        error = failure_text(path, std::strerror(errno));
        return false;
    }
    mode_t mode = 0;
    if (existing != nullptr) {
        mode = existing->st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        error = failure_text(path, std::strerror(errno));
        close(descriptor);
        unlink(temporary.c_str());
        return false;
    }
    int failure = write_and_flush(stream, write);
    if (failure == 0 && fsync(descriptor) != 0)
        failure = errno;
    if (failure == 0 && fchmod(descriptor, mode) != 0)
        failure = errno;
    if (std::fclose(stream) != 0 && failure == 0)
        failure = errno != 0 ? errno : -1;
    if (failure == 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        unlink(temporary.c_str());
        error = failure_text(path, reason_of(failure > 0 ? failure : 0));
        return false;
    }
    const std::string::size_type slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int folder_descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_descriptor >= 0) {
        fsync(folder_descriptor);
        close(folder_descriptor);
    }
    return true;
}

} // namespace

bool write_output_file(const std::string& path, const WriteFunction& write, std::string& error) {
    if (path == standard_output_path) {
        const int failure = write_and_flush(stdout, write);
        if (failure != 0)
            error = failure_text(path, reason_of(failure > 0 ? failure : 0));
        return failure == 0;
    }

    const int own = own_descriptor(path);
    if (own >= 0) {
        std::fflush(nullptr);
        const int descriptor = fcntl(own, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            error = failure_text(path, std::strerror(errno));
            return false;
        }
        return write_descriptor(descriptor, path, write, error);
    }

    struct stat link_status {};
    if (lstat(path.c_str(), &link_status) != 0) {
        if (errno != ENOENT) {
            error = failure_text(path, std::strerror(errno));
            return false;
        }
        return replace_regular_file(path, path, nullptr, write, error);
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        // A symbolic link to nothing: replacing the link with a file would surprise.
        error = failure_text(path, std::string("symbolic link to a missing file (") +
                                       std::strerror(errno) + ")");
        return false;
    }
    if (S_ISREG(status.st_mode)) {
        if (!S_ISLNK(link_status.st_mode))
            return replace_regular_file(path, path, &status, write, error);
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            error = failure_text(path, std::strerror(errno));
            return false;
        }
        return replace_regular_file(path, resolved, &status, write, error);
    }
    if (S_ISDIR(status.st_mode)) {
        error = failure_text(path, std::strerror(EISDIR));
        return false;
    }
    const int descriptor = S_ISSOCK(status.st_mode)
                               ? connect_to_socket(path)
                               : open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        error = failure_text(path, std::strerror(errno));
        return false;
    }
    struct stat opened {};
    if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode)) {
        // Became a regular file after the check: never write into one in place.
        close(descriptor);
        return replace_regular_file(path, path, &opened, write, error);
    }
    return write_descriptor(descriptor, path, write, error);
}
