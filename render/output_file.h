// The renderer's output files, opened before any work starts and put in place only when
// everything is written: a regular file is replaced whole or not at all, while a device, a pipe
// or a socket is written in place. Binary data never goes to a terminal.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>

// The path that names standard output.
constexpr const char* standard_output_path = "-";

// What an output writes to, to tell when two outputs would write the same thing: the device
// and inode of what is there, or for a file still to be made, those of its folder and its name.
struct OutputIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    bool operator==(const OutputIdentity& other) const {
        return device == other.device && inode == other.inode && name == other.name;
    }
};

// Why a write failed with `error_number` (0 or less: no reason known), for an error line; for
// EFBIG also the file-size limit that the write reached.
std::string write_failure_reason(int error_number);

// One output. By what the path names when it is opened:
// - "-": standard output.
// - one of the process's own descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a
//   symbolic link to one): written through that descriptor, whatever it is open on; refused when
//   it is closed or open for reading only.
// - a new path or an existing regular file (also through symbolic links): the bytes go to a
//   temporary file in the target's folder, made at once, flushed to disk and renamed over the
//   target at the end. The new file keeps the old one's permissions and, where the process may
//   set them, its owner and group. It is a new file: other hard links keep the old bytes. Refused
//   at once: a regular file that the caller may not write, and one that the final rename could
//   not replace (another user's, in a folder with the sticky bit that is not the caller's,
//   unless the caller is root).
// - anything else that exists (a character device, a FIFO, a socket, or a symbolic link to one):
//   opened and written directly, never replaced.
// Each failure is one line: "cannot write 'PATH': reason", where the reason names the part of
// the path that is why when it can (a missing folder, one this user may not enter or add to).
class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { abandon(); }

    // Opens the output, or makes its temporary file. False with `error` set, and nothing made,
    // when it cannot be written or leads to a terminal.
    bool open(const std::string& path, std::string& error);

    const std::string& path() const { return path_; }
    std::FILE* stream() const { return stream_; }
    const OutputIdentity& identity() const { return identity_; }
    bool is_standard_output() const { return standard_output_; }
    // Writing the same character device twice (such as /dev/null) harms nothing.
    bool is_character_device() const { return character_device_; }

    // Runs `write` on the stream and flushes it; false with `error` naming the reason.
    bool write(const std::function<bool(std::FILE*)>& write, std::string& error);

    // The error line for a write that failed with `error_number` (0: no reason known).
    std::string failure(int error_number) const;

    // Flushes everything to the target, or to the temporary file and then to disk. False with
    // `error` set; the target is still untouched then.
    bool finish(std::string& error);

    // Puts a finished temporary file in place of the target; nothing to do for other outputs.
    bool publish(std::string& error);

    // Closes the output; a temporary file that was not published is removed, so that the target
    // stays as it was.
    void abandon();

  private:
    // Records what an open descriptor writes to, for the same-file check.
    void note_descriptor(int descriptor);
    bool open_descriptor(int descriptor, std::string& error);
    bool open_temporary(const std::string& target, const struct stat* existing, std::string& error);

    std::string path_;
    std::FILE* stream_ = nullptr;
    bool standard_output_ = false;
    bool character_device_ = false;
    OutputIdentity identity_;
    // A regular file's target (links resolved), its temporary file, and what the new file takes
    // over from the old one.
    std::string target_;
    std::string temporary_;
    int listed_slot_ = -1;
    mode_t mode_ = 0;
    bool finished_ = false;
};
