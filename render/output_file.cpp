// Output files: regular files through a temporary file, a flush to disk and a rename; devices,
// pipes, sockets and standard output written in place.
#include "render/output_file.h"

#include "render/interrupt_cleanup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using WriteFunction = std::function<bool(std::FILE*)>;

std::string failure_text(const std::string& path, const std::string& reason) {
    if (path == standard_output_path)
        return "cannot write to standard output: " + reason;
    return "cannot write '" + path + "': " + reason;
}

const char* const terminal_reason =
    "it is a terminal, and the output is binary: send it to a file or a pipe";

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

std::string folder_of(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string name_of(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folders that lead to `path`, from the first one named to the one that holds it: "a",
// "a/b" for "a/b/c"; "/", "/a" for "/a/c"; "." for "c".
std::vector<std::string> folders_leading_to(const std::string& path) {
    std::vector<std::string> folders;
    const std::string::size_type last = path.rfind('/');
    if (last == std::string::npos)
        return {"."};
    if (path[0] == '/')
        folders.push_back("/");
    for (std::string::size_type slash = path.find('/', 1);
         slash != std::string::npos && slash <= last; slash = path.find('/', slash + 1)) {
        if (path[slash - 1] != '/') // "a//b" names the folder "a" once
            folders.push_back(path.substr(0, slash));
    }
    return folders;
}

// Which part of the path to a file keeps this user from making or replacing it, for a system
// answer of `error_number`: a folder on the way that is missing, is no folder or cannot be
// entered, or the folder that holds it, which does not take new files. Empty when none of these
// is the cause.
std::string cause_in_path(const std::string& path, int error_number, bool replacing) {
    if (error_number != EACCES && error_number != EPERM && error_number != ENOENT &&
        error_number != ENOTDIR)
        return "";
    const std::vector<std::string> folders = folders_leading_to(path);
    for (const std::string& folder : folders) {
        struct stat status {};
        if (stat(folder.c_str(), &status) != 0)
            return errno == ENOENT ? "the folder '" + folder + "' does not exist" : "";
        if (!S_ISDIR(status.st_mode))
            return "'" + folder + "' is not a folder";
        if (access(folder.c_str(), X_OK) != 0)
            return "this user may not enter the folder '" + folder + "'";
    }
    if ((error_number == EACCES || error_number == EPERM) &&
        access(folders.back().c_str(), W_OK) != 0)
        return "this user may not add files to the folder '" + folders.back() + "'" +
               (replacing ? ", and a file is replaced by a new one made beside it" : "");
    return "";
}

// The system's reason for `error_number` and, where the path shows it, the part that is why.
std::string reason_in_path(const std::string& path, int error_number, bool replacing) {
    const std::string cause = cause_in_path(path, error_number, replacing);
    return std::string(std::strerror(error_number)) + (cause.empty() ? "" : ": " + cause);
}

// A regular file in a folder with the sticky bit (such as /tmp) is replaced only by its owner,
// the folder's owner or root; the reason, empty when this user may replace it.
std::string sticky_refusal(const struct stat& file, const struct stat& folder,
                           const std::string& folder_name) {
    const uid_t user = geteuid();
    if ((folder.st_mode & S_ISVTX) == 0 || user == 0 || user == file.st_uid ||
        user == folder.st_uid)
        return "";
    return std::string(std::strerror(EPERM)) + ": the file belongs to another user, and in the " +
           "folder '" + folder_name + "', which has the sticky bit, only its owner may replace it";
}

// What keeps an open descriptor from taking output, named as `name` ("descriptor 3", "standard
// output"); empty when it is open for writing.
std::string descriptor_refusal(int descriptor, const std::string& name) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0)
        return std::string(std::strerror(errno)) + ": " + name + " is not open";
    if ((flags & O_ACCMODE) == O_RDONLY)
        return std::string(std::strerror(EBADF)) + ": " + name + " is open for reading only";
    return "";
}

// "NAME.XXXXXX" beside the target. A name close to the folder's limit on name length is
// shortened first, so that every name the file system takes can be written.
std::string temporary_template(const std::string& target) {
    constexpr size_t suffix_length = 7; // ".XXXXXX"
    long limit = pathconf(folder_of(target).c_str(), _PC_NAME_MAX);
    if (limit < 14)
        limit = NAME_MAX;
    std::string name = name_of(target);
    if (name.size() + suffix_length > static_cast<size_t>(limit))
        name.resize(static_cast<size_t>(limit) - suffix_length);
    const std::string::size_type slash = target.rfind('/');
    const std::string folder_prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    return folder_prefix + name + ".XXXXXX";
}

OutputIdentity identity_of(const struct stat& status, const std::string& name = "") {
    return {status.st_dev, status.st_ino, name};
}

} // namespace

void OutputFile::note_descriptor(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) == 0) {
        identity_ = identity_of(status);
        character_device_ = S_ISCHR(status.st_mode);
    }
}

bool OutputFile::open_descriptor(int descriptor, std::string& error) {
    if (isatty(descriptor) == 1) {
        close(descriptor);
        error = failure_text(path_, terminal_reason);
        return false;
    }
    note_descriptor(descriptor);
    stream_ = fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
        error = failure_text(path_, std::strerror(errno));
        close(descriptor);
        return false;
    }
    return true;
}

bool OutputFile::open_temporary(const std::string& target, const struct stat* existing,
                                std::string& error) {
    const bool replacing = existing != nullptr;
    if (replacing && access(target.c_str(), W_OK) != 0) {
        const int reason = errno;
        error =
            failure_text(path_, std::string(std::strerror(reason)) +
                                    (reason == EACCES ? ": this user may not write the file" : ""));
        return false;
    }
    struct stat folder {};
    if (stat(folder_of(target).c_str(), &folder) != 0) {
        error = failure_text(path_, reason_in_path(target, errno, replacing));
        return false;
    }
    // The rename at the end must be allowed as surely as the temporary file: checked now, before
    // any work, so that no output is put in place while another cannot be.
    const std::string sticky =
        replacing ? sticky_refusal(*existing, folder, folder_of(target)) : "";
    if (!sticky.empty()) {
        error = failure_text(path_, sticky);
        return false;
    }
    std::string temporary = temporary_template(target);
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = failure_text(path_, reason_in_path(target, errno, replacing));
        return false;
    }
    target_ = target;
    temporary_ = temporary;
    listed_slot_ = list_temporary_file(temporary_.c_str());
    if (existing != nullptr) {
        // Only root may give a file away, and others only to a group of their own: whatever
        // the process may not set stays its own.
        if (fchown(descriptor, existing->st_uid, existing->st_gid) != 0 &&
            fchown(descriptor, static_cast<uid_t>(-1), existing->st_gid) != 0) {
        }
        mode_ = existing->st_mode & 07777;
        identity_ = identity_of(*existing);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode_ = 0666 & ~mask;
        identity_ = identity_of(folder, name_of(target));
    }
    stream_ = fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
        error = failure_text(path_, std::strerror(errno));
        close(descriptor);
        abandon();
        return false;
    }
    return true;
}

std::string write_failure_reason(int error_number) {
    if (error_number <= 0)
        return "write failed";
    std::string reason = std::strerror(error_number);
    struct rlimit limit {};
    if (error_number == EFBIG && getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY)
        reason += ": the limit on the size of a file (ulimit -f) is " +
                  std::to_string(limit.rlim_cur) + " bytes";
    return reason;
}

bool OutputFile::open(const std::string& path, std::string& error) {
    abandon();
    path_ = path;
    standard_output_ = false;
    character_device_ = false;
    finished_ = false;
    identity_ = OutputIdentity{};
    if (path == standard_output_path) {
        standard_output_ = true;
        const std::string refusal = descriptor_refusal(STDOUT_FILENO, "standard output");
        if (!refusal.empty()) {
            error = failure_text(path, refusal);
            return false;
        }
        if (isatty(STDOUT_FILENO) == 1) {
            error = failure_text(path, terminal_reason);
            return false;
        }
        note_descriptor(STDOUT_FILENO);
        stream_ = stdout;
        return true;
    }

    const int own = own_descriptor(path);
    if (own >= 0) {
        std::fflush(nullptr);
        standard_output_ = own == STDOUT_FILENO;
        const std::string refusal =
            descriptor_refusal(own, own == STDOUT_FILENO   ? "standard output"
                                    : own == STDERR_FILENO ? "standard error"
                                                           : "descriptor " + std::to_string(own));
        if (!refusal.empty()) {
            error = failure_text(path, refusal);
            return false;
        }
        const int descriptor = fcntl(own, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            error = failure_text(path, std::strerror(errno));
            return false;
        }
        return open_descriptor(descriptor, error);
    }

    struct stat link_status {};
    if (lstat(path.c_str(), &link_status) != 0) {
        if (errno != ENOENT) {
            error = failure_text(path, reason_in_path(path, errno, false));
            return false;
        }
        return open_temporary(path, nullptr, error);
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
            return open_temporary(path, &status, error);
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            error = failure_text(path, std::strerror(errno));
            return false;
        }
        return open_temporary(resolved, &status, error);
    }
    if (S_ISDIR(status.st_mode)) {
        error = failure_text(path, std::strerror(EISDIR));
        return false;
    }
    const int descriptor = S_ISSOCK(status.st_mode)
                               ? connect_to_socket(path)
                               : ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        const int reason = errno;
        error = failure_text(path, std::string(std::strerror(reason)) +
                                       (reason == EACCES ? ": this user may not write it" : ""));
        return false;
    }
    struct stat opened {};
    if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode)) {
        // Became a regular file after the check: never write into one in place.
        close(descriptor);
        return open_temporary(path, &opened, error);
    }
    return open_descriptor(descriptor, error);
}

std::string OutputFile::failure(int error_number) const {
    return failure_text(path_, write_failure_reason(error_number));
}

bool OutputFile::write(const WriteFunction& write, std::string& error) {
    const int failed = write_and_flush(stream_, write);
    if (failed != 0)
        error = failure(failed);
    return failed == 0;
}

bool OutputFile::finish(std::string& error) {
    if (stream_ == nullptr) {
        if (!finished_)
            error = failure(0);
        return finished_;
    }
    int failed = 0;
    if (std::fflush(stream_) != 0)
        failed = errno != 0 ? errno : -1;
    if (stream_ == stdout) {
        stream_ = nullptr;
    } else {
        const int descriptor = fileno(stream_);
        // On disk before it replaces the target, so that a crash leaves either the old file or
        // the whole new one.
        if (failed == 0 && !temporary_.empty() && fsync(descriptor) != 0)
            failed = errno;
        if (failed == 0 && !temporary_.empty() && fchmod(descriptor, mode_) != 0)
            failed = errno;
        if (std::fclose(stream_) != 0 && failed == 0)
            failed = errno != 0 ? errno : -1;
        stream_ = nullptr;
    }
    if (failed != 0) {
        error = failure(failed);
        abandon();
        return false;
    }
    finished_ = true;
    return true;
}

bool OutputFile::publish(std::string& error) {
    if (!finished_) {
        error = failure(0);
        return false;
    }
    if (temporary_.empty())
        return true;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = failure(errno);
        abandon();
        return false;
    }
    // Renamed first, unlisted second: a stop signal in between finds nothing to remove.
    unlist_temporary_file(listed_slot_);
    listed_slot_ = -1;
    temporary_.clear();
    const int folder = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

void OutputFile::abandon() {
    if (stream_ != nullptr && stream_ != stdout)
        std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        unlist_temporary_file(listed_slot_);
        listed_slot_ = -1;
        temporary_.clear();
    }
    finished_ = false;
}
