// Output files by what the path names: regular files are replaced whole or not at all, devices,
// pipes and sockets are written in place and stay what they were; every failure is one line and
// leaves the folder as it was; terminals are refused; two paths to one file are told apart from
// two files. Device nodes are private ones in a scratch folder.
#include "render/output_file.h"
#include "tests/render/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Every check that bytes arrived compares against this exact text, so any loss, duplication or
// reordering on the way shows up as a mismatch.
const std::string payload = "zafimu output bytes\n";

// This is the writer callback that OutputFile::write receives. It returns true only when fwrite
// accepted all payload.size() bytes. The stream may buffer, so true does not yet mean the bytes
// reached the target.
bool write_payload(std::FILE* stream) {
    return std::fwrite(payload.data(), 1, payload.size(), stream) == payload.size();
}

// Reads until read returns 0 at the end of data or -1 on an error, which includes a non-blocking
// descriptor with nothing to give. Either way it returns what it had, so a lost payload shows as a
// short string instead of a hang.
std::string read_all(int descriptor) {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

// A path that cannot be opened reads as "<missing>", a marker no test writes, so an absent file is
// told apart from an empty one.
std::string file_text(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return "<missing>";
    std::string text = read_all(descriptor);
    close(descriptor);
    return text;
}

// lstat looks at the path itself, so a symbolic link reports itself and not its target. On failure
// the test is marked failed with the path, and the zeroed struct is returned.
struct stat lstat_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// One output through its whole life, as the renderer takes it: opened, written, finished and put
// in place. True when everything reached it; otherwise `error` holds one line.
bool write_output(const std::string& path, const std::function<bool(std::FILE*)>& write,
                  std::string& error) {
    OutputFile output;
    // The && chain stops at the first step that fails, so error holds that step's message alone.
    // publish is reached only after open, write and finish all succeeded. The OutputFile goes out
    // of scope on every path, published or not.
    return output.open(path, error) && output.write(write, error) && output.finish(error) &&
           output.publish(error);
}

bool is_root() {
    return geteuid() == 0;
}

// A private character device with the numbers of /dev/null (1, 3) or /dev/full (1, 7).
bool make_device(const std::string& path, unsigned minor_number) {
    // Making a character device needs privilege, so callers check is_root first. The 0666 mode is
    // further reduced by the umask, and on failure errno is left for the caller's strerror.
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor_number)) == 0;
}

// What the target was before and must still be afterwards: its type and, for links, where it
// points.
void expect_same_kind(const std::string& path, const struct stat& before) {
    const struct stat after = lstat_of(path);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << path;
    // An unchanged inode proves the node was written in place. A new file put under the name would
    // show a different st_ino, and since lstat sees a link itself, replacing the link would too.
    EXPECT_EQ(after.st_ino, before.st_ino) << path << " was replaced";
    // st_rdev keeps a device node's numbers, such as (1, 3) for the null-like device, so those
    // must survive the write as well.
    EXPECT_EQ(after.st_rdev, before.st_rdev) << path;
}

int listen_on(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zero-filled and at most sizeof sun_path - 1 bytes are copied, so the path
    // stays NUL-terminated; a longer one would be cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    // bind is what creates the socket file at path. A failure here only marks the test failed, and
    // the descriptor is returned regardless.
    EXPECT_EQ(bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A backlog of 1 is enough for the single connection a writer makes.
    EXPECT_EQ(listen(descriptor, 1), 0);
    return descriptor;
}

// The reading end of a FIFO or a socket, opened before the writer runs and read after it is
// done: the payload fits the kernel's buffer, so nothing waits and a replaced target reads as
// empty instead of hanging.
enum class Reader { none, fifo, socket };

int open_reader(Reader reader, const std::string& path) {
    // A FIFO opened for reading with O_NONBLOCK opens at once although no writer exists yet. A
    // blocking open would wait for a writer that runs only later on this same thread.
    if (reader == Reader::fifo)
        return open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader == Reader::socket) {
        const int listener = listen_on(path);
        // Non-blocking, so accept in collect returns -1 at once when the writer never connected,
        // and the case reads as empty instead of waiting.
        fcntl(listener, F_SETFL, O_NONBLOCK);
        return listener;
    }
    return -1;
}

std::string collect(Reader reader, int descriptor) {
    std::string text;
    if (reader == Reader::fifo) {
        text = read_all(descriptor);
    } else if (reader == Reader::socket) {
        // The writer has finished and closed by now, so its queued connection is accepted and read
        // to the end of data. With no connection, text stays empty and the comparison fails.
        const int connection = accept(descriptor, nullptr, nullptr);
        if (connection >= 0) {
            text = read_all(connection);
            close(connection);
        }
    }
    if (descriptor >= 0)
        close(descriptor);
    return text;
}

TEST(OutputFile, WritesDevicesPipesAndSocketsInPlace) {
    const struct {
        const char* what;
        bool needs_root;
        std::function<std::string(const ScratchDir&)> prepare; // makes the target, names it
        Reader reader;
        const char* read_from;
    } cases[] = {
        {"a FIFO", false,
         [](const ScratchDir& dir) {
             EXPECT_EQ(mkfifo(dir.at("fifo").c_str(), 0600), 0);
             return dir.at("fifo");
         },
         Reader::fifo, "fifo"},
        {"a symbolic link to a FIFO", false,
         [](const ScratchDir& dir) {
             EXPECT_EQ(mkfifo(dir.at("fifo").c_str(), 0600), 0);
             EXPECT_EQ(symlink("fifo", dir.at("link").c_str()), 0);
             return dir.at("link");
         },
         Reader::fifo, "fifo"},
        {"a listening Unix socket", false, [](const ScratchDir& dir) { return dir.at("socket"); },
         Reader::socket, "socket"},
        {"a character device like /dev/null", true,
         [](const ScratchDir& dir) {
             EXPECT_TRUE(make_device(dir.at("null"), 3)) << std::strerror(errno);
             return dir.at("null");
         },
         Reader::none, ""},
        {"a symbolic link to a character device, like /dev/stdout", true,
         [](const ScratchDir& dir) {
             EXPECT_TRUE(make_device(dir.at("null"), 3)) << std::strerror(errno);
             EXPECT_EQ(symlink(dir.at("null").c_str(), dir.at("stdout").c_str()), 0);
             return dir.at("stdout");
         },
         Reader::none, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.needs_root && !is_root())
            continue; // only root may make device nodes; the command-line test covers the rest
        // Each case gets a fresh scratch folder, since several cases reuse the names fifo and
        // null.
        ScratchDir dir;
        // The socket's prepare only names the path, so its listener must bind first to create the
        // socket file. A FIFO reader, the other way round, needs the FIFO that prepare makes, so
        // it is opened after.
        const int socket_reader =
            test.reader == Reader::socket ? open_reader(test.reader, dir.at(test.read_from)) : -1;
        const std::string target = test.prepare(dir);
        const int reader = test.reader == Reader::fifo
                               ? open_reader(test.reader, dir.at(test.read_from))
                               : socket_reader;
        // Taken right before the write, so a temporary file left behind or a target swapped for
        // another node shows up against these.
        const std::set<std::string> entries_before = dir.entries();
        const struct stat before = lstat_of(target);

        std::string error;
        EXPECT_TRUE(write_output(target, write_payload, error)) << error;
        // Bytes sent to the null-like device cannot be read back, so for Reader::none only
        // success, the unchanged node and the unchanged folder are checked.
        if (test.reader != Reader::none) {
            EXPECT_EQ(collect(test.reader, reader), payload);
        }
        expect_same_kind(target, before);
        EXPECT_EQ(dir.entries(), entries_before);
    }
}

TEST(OutputFile, FailuresAreOneLineAndChangeNothing) {
    // In a reason, @ stands for the scratch folder.
    const struct {
        const char* what;
        bool needs_root;
        std::function<std::string(const ScratchDir&)> prepare;
        const char* reason;
    } cases[] = {
        {"a device that is always full, like /dev/full", true,
         [](const ScratchDir& dir) {
             EXPECT_TRUE(make_device(dir.at("full"), 7)) << std::strerror(errno);
             return dir.at("full");
         },
         "No space left on device"},
        {"a folder", false,
         [](const ScratchDir& dir) {
             EXPECT_EQ(mkdir(dir.at("folder").c_str(), 0755), 0);
             return dir.at("folder");
         },
         "Is a directory"},
        {"a file in a missing folder", false,
         [](const ScratchDir& dir) { return dir.at("missing/deeper/frame.raw"); },
         "No such file or directory: the folder '@/missing' does not exist"},
        {"a file under a file taken for a folder", false,
         [](const ScratchDir& dir) {
             // Creates an empty regular file, so a path below it fails with ENOTDIR rather than
             // ENOENT.
             std::fclose(std::fopen(dir.at("file").c_str(), "w"));
             return dir.at("file/frame.raw");
         },
         "Not a directory: '@/file' is not a folder"},
        {"a symbolic link to nothing", false,
         [](const ScratchDir& dir) {
             EXPECT_EQ(symlink("nowhere", dir.at("dangling").c_str()), 0);
             return dir.at("dangling");
         },
         "symbolic link to a missing file"},
        {"a socket nobody listens on", false,
         [](const ScratchDir& dir) {
             // Binds and at once closes the listener, leaving a socket file with nobody accepting,
             // so a connect to it is refused.
             close(listen_on(dir.at("socket")));
             return dir.at("socket");
         },
         "Connection refused"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.needs_root && !is_root())
            continue;
        ScratchDir dir;
        const std::string target = test.prepare(dir);
        const std::set<std::string> entries_before = dir.entries();
        struct stat before {};
        // Some targets never exist, such as the missing folder and the file under a file, so lstat
        // may fail. existed decides whether the node's kind is compared afterwards.
        const bool existed = lstat(target.c_str(), &before) == 0;

        std::string error;
        EXPECT_FALSE(write_output(target, write_payload, error));
        std::string reason = test.reason;
        // Only the first @ is replaced. For a scratch folder D, "the folder '@/missing'" becomes
        // "the folder 'D/missing'", which names the first folder that is absent, not
        // missing/deeper.
        if (reason.find('@') != std::string::npos)
            reason.replace(reason.find('@'), 1, dir.path);
        const std::string expected = "cannot write '" + target + "': " + reason;
        // compare(0, n, expected) == 0 means the error begins with the expected text. More detail
        // may follow, but the next check keeps it on one line.
        EXPECT_EQ(error.compare(0, expected.size(), expected), 0) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(dir.entries(), entries_before);
        if (existed)
            expect_same_kind(target, before);
    }
}

TEST(OutputFile, AWriterThatFailsChangesNothing) {
    // Writes something and then reports failure, so a partial write that still reached the target
    // would show up as "half".
    const auto write_half = [](std::FILE* stream) {
        std::fputs("half", stream);
        return false;
    };
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing file" : "a new file");
        ScratchDir dir;
        const std::string path = dir.at("frame.raw");
        std::string error;
        if (existing) {
            // The existing file is itself made through write_output, so it holds exactly "old"
            // with no newline.
            ASSERT_TRUE(write_output(
                path, [](std::FILE* stream) { return std::fputs("old", stream) >= 0; }, error));
        }
        const std::set<std::string> entries_before = dir.entries();

        EXPECT_FALSE(write_output(path, write_half, error));
        // The prefix "cannot write '" is 14 characters, so path.size() + 16 covers it, the path
        // and the closing "':" and nothing after.
        EXPECT_EQ(error.compare(0, path.size() + 16, "cannot write '" + path + "':"), 0) << error;
        EXPECT_EQ(dir.entries(), entries_before);
        // A failed writer leaves the prior bytes ("old") or no file at all, never "half".
        EXPECT_EQ(file_text(path), existing ? "old" : "<missing>");
    }
}

TEST(OutputFile, ReplacesARegularFileWholeKeepingItsMode) {
    ScratchDir dir;
    const std::string path = dir.at("frame.raw");
    std::FILE* old_file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(old_file, nullptr);
    std::fputs("old", old_file);
    std::fclose(old_file);
    // A mode unlike the 0644 that new files get under mask 022, so finding 0640 afterwards can
    // only come from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const ino_t old_inode = lstat_of(path).st_ino;

    std::string error;
    ASSERT_TRUE(write_output(path, write_payload, error)) << error;
    EXPECT_EQ(file_text(path), payload);
    const struct stat after = lstat_of(path);
    // A new inode shows the old file was replaced by another node under the same name, not
    // truncated and rewritten.
    EXPECT_NE(after.st_ino, old_inode) << "written in place, not replaced";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // Only the target name remains, so no temporary file stayed behind.
    EXPECT_EQ(dir.entries(), std::set<std::string>{"frame.raw"});
}

TEST(OutputFile, WritesThroughASymbolicLinkToARegularFile) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.at("real").c_str(), 0755), 0);
    std::string error;
    ASSERT_TRUE(write_output(
        dir.at("real/frame.raw"), [](std::FILE* stream) { return std::fputs("old", stream) >= 0; },
        error));
    // The link's text is relative, so it resolves from the scratch folder to real/frame.raw.
    ASSERT_EQ(symlink("real/frame.raw", dir.at("link").c_str()), 0);

    ASSERT_TRUE(write_output(dir.at("link"), write_payload, error)) << error;
    // Writing through the link must land in the file it names and leave the link a link. The entry
    // check below allows only link and real at the top level.
    EXPECT_TRUE(S_ISLNK(lstat_of(dir.at("link")).st_mode)) << "the link was replaced";
    EXPECT_EQ(file_text(dir.at("real/frame.raw")), payload);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"link", "real"}));
}

TEST(OutputFile, NewFilesGetTheUsualPermissions) {
    ScratchDir dir;
    // The mask is set just for the call and restored before any assertion, so a failing ASSERT
    // cannot leave the process with it. Under 022 the expected 0644 is read and write for the
    // owner and read for everyone else.
    const mode_t old_mask = umask(022);
    std::string error;
    const bool written = write_output(dir.at("new.raw"), write_payload, error);
    umask(old_mask);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(lstat_of(dir.at("new.raw")).st_mode & 07777, 0644u);
}

TEST(OutputFile, APathToAnOwnDescriptorWritesThroughIt) {
    ScratchDir dir;
    const std::string redirected = dir.at("redirected");
    // O_TRUNC starts the file empty, so its final text counts exactly the two writes below.
    const int file = open(redirected.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    const std::string own = "/proc/self/fd/" + std::to_string(file);
    ASSERT_EQ(symlink(own.c_str(), dir.at("link").c_str()), 0);
    const ino_t inode = lstat_of(redirected).st_ino;

    std::string error;
    EXPECT_TRUE(write_output(own, write_payload, error)) << error;
    EXPECT_TRUE(write_output(dir.at("link"), write_payload, error)) << error;
    close(file);
    // Both writes went through the one open descriptor, whose offset moved on after the first, so
    // the text is the payload twice. A replaced or truncated file would hold it once.
    EXPECT_EQ(file_text(redirected), payload + payload) << "not written at the descriptor";
    EXPECT_EQ(lstat_of(redirected).st_ino, inode);
    EXPECT_TRUE(S_ISLNK(lstat_of(dir.at("link")).st_mode));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"link", "redirected"}));
}

// A descriptor that a path names is refused before any work when it cannot take output, with
// what it is open for.
TEST(OutputFile, SaysWhatADescriptorIsOpenFor) {
    ScratchDir dir;
    const std::string file = dir.at("file");
    std::fclose(std::fopen(file.c_str(), "w"));
    constexpr int number = 100; // beyond those the test program has open
    const struct {
        const char* what;
        int flags; // -1: closed
        const char* reason;
    } cases[] = {
        {"open for reading", O_RDONLY,
         "Bad file descriptor: descriptor 100 is open for reading only"},
        {"closed", -1, "Bad file descriptor: descriptor 100 is not open"},
        {"open for writing", O_WRONLY, ""},
        {"open for reading and writing", O_RDWR, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // In the closed case descriptor 100 is not opened; the close at the end of the reading
        // case before has already freed it.
        if (test.flags >= 0) {
            const int opened = open(file.c_str(), test.flags);
            ASSERT_GE(opened, 0);
            // dup2 puts the open file at the fixed number 100 that the expected messages name.
            ASSERT_EQ(dup2(opened, number), number);
            close(opened);
        }
        for (const std::string path : {"/dev/fd/100", "/proc/self/fd/100"}) {
            OutputFile output;
            std::string error;
            // An empty reason means success with an empty error. Otherwise open must fail with
            // exactly "cannot write '<path>': " followed by the reason.
            EXPECT_EQ(output.open(path, error), *test.reason == '\0') << path;
            EXPECT_EQ(error,
                      *test.reason == '\0' ? "" : "cannot write '" + path + "': " + test.reason);
        }
        // Frees 100 after every case, so each one starts with it closed.
        close(number);
    }
}

TEST(OutputFile, RefusesStandardOutputOpenForReading) {
    ScratchDir dir;
    std::fclose(std::fopen(dir.at("file").c_str(), "w"));
    // Flushed before stdout's descriptor is swapped, so text already buffered goes to the real
    // output and not into the file.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int file = open(dir.at("file").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    dup2(file, STDOUT_FILENO);
    close(file);
    std::string error;
    OutputFile output;
    // "-" names standard output, whose descriptor 1 now refers to a file open for reading only.
    const bool opened = output.open("-", error);
    // Standard output is put back before any expectation, so gtest's own messages reach the real
    // output again.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_FALSE(opened);
    EXPECT_EQ(error,
              "cannot write to standard output: Bad file descriptor: standard output is open "
              "for reading only");
}

TEST(OutputFile, StandardOutputIsWrittenAndLeftOpen) {
    ScratchDir dir;
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int file = open(dir.at("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDOUT_FILENO);
    close(file);
    std::string error;
    const bool written = write_output("-", write_payload, error);
    // Flushed before descriptor 1 is restored, so bytes left in stdout's buffer land in the file.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(file_text(dir.at("stdout")), payload);
}

TEST(OutputFile, RefusesATerminalWhateverPathLeadsThere) {
    // A pseudo-terminal pair made just for the test. grantpt and unlockpt must succeed before the
    // other end, named by ptsname, can be opened. O_NOCTTY keeps it from becoming the controlling
    // terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    const int opened = open(terminal.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(opened, 0);
    ScratchDir dir;
    ASSERT_EQ(symlink(terminal.c_str(), dir.at("link").c_str()), 0);
    // The terminal is reached three ways: its own path, a symbolic link to it, and this process's
    // descriptor for it through /proc.
    for (const std::string& path :
         {terminal, dir.at("link"), "/proc/self/fd/" + std::to_string(opened)}) {
        OutputFile output;
        std::string error;
        EXPECT_FALSE(output.open(path, error)) << path;
        EXPECT_NE(error.find("is a terminal"), std::string::npos) << error;
    }
    close(opened);
    close(master);
}

TEST(OutputFile, TellsWhenTwoPathsLeadToTheSameFile) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.at("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("sub", dir.at("sub-link").c_str()), 0);
    std::string error;
    ASSERT_TRUE(write_output(dir.at("old.raw"), write_payload, error)) << error;
    ASSERT_EQ(symlink("old.raw", dir.at("old-link").c_str()), 0);
    const struct {
        std::string first, second;
        bool same;
    } cases[] = {
        {dir.at("new.raw"), dir.at("new.raw"), true},
        {dir.at("new.raw"), dir.path + "/./new.raw", true},
        {dir.at("sub/new.raw"), dir.at("sub-link/new.raw"), true},
        {dir.at("old.raw"), dir.at("old-link"), true},
        {dir.at("new.raw"), dir.at("other.raw"), false},
        {dir.at("new.raw"), dir.at("sub/new.raw"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " and " + c.second);
        OutputFile first;
        OutputFile second;
        // Both outputs are open at once, including two for the same name. Neither is published, so
        // each is abandoned when it goes out of scope.
        ASSERT_TRUE(first.open(c.first, error)) << error;
        ASSERT_TRUE(second.open(c.second, error)) << error;
        // new.raw never exists as a file, yet the pairs naming it must compare equal. old.raw does
        // exist and is compared with a link to it.
        EXPECT_EQ(first.identity() == second.identity(), c.same);
    }
    // Abandoned, so only what was there before remains.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"old-link", "old.raw", "sub", "sub-link"}));
}

TEST(OutputFile, IsOpenedBeforeTheWorkAndPublishedOnlyWhenAsked) {
    ScratchDir dir;
    // Made before the output so it is part of the count below: the two entries are this folder and
    // the temporary file.
    ASSERT_EQ(mkdir(dir.at("read-only").c_str(), 0555), 0);
    std::string error;
    OutputFile output;
    ASSERT_TRUE(output.open(dir.at("frame.raw"), error)) << error;
    EXPECT_EQ(dir.entries().size(), 2u) << "the temporary file is made at once";
    EXPECT_EQ(file_text(dir.at("frame.raw")), "<missing>");
    ASSERT_TRUE(output.write(write_payload, error)) << error;
    ASSERT_TRUE(output.finish(error)) << error;
    EXPECT_EQ(file_text(dir.at("frame.raw")), "<missing>") << "in place before publish()";
    ASSERT_TRUE(output.publish(error)) << error;
    EXPECT_EQ(file_text(dir.at("frame.raw")), payload);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"frame.raw", "read-only"}));

    // root passes permission checks, so the refusal is only checked for other users.
    if (!is_root()) {
        OutputFile refused;
        EXPECT_FALSE(refused.open(dir.at("read-only/frame.raw"), error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    }
    ASSERT_EQ(chmod(dir.at("read-only").c_str(), 0755), 0);
}

TEST(OutputFile, WritesEveryNameTheFileSystemTakes) {
    ScratchDir dir;
    // _PC_NAME_MAX is the longest name this folder's file system takes. The check below keeps
    // longest - 7 a sensible positive length.
    const long longest = pathconf(dir.path.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 20);
    // Lengths at and just below the limit: for a limit of 255 they are 248, 249, 254 and 255. Each
    // must be written under exactly that name.
    for (const long length : {longest - 7, longest - 6, longest - 1, longest}) {
        SCOPED_TRACE(length);
        const std::string name(static_cast<size_t>(length), 'n');
        std::string error;
        EXPECT_TRUE(write_output(dir.at(name), write_payload, error)) << error;
        EXPECT_EQ(file_text(dir.at(name)), payload);
        // The name is removed after each length, so an empty folder afterwards means no temporary
        // file stayed.
        ASSERT_EQ(unlink(dir.at(name).c_str()), 0);
        EXPECT_TRUE(dir.entries().empty()) << "a temporary file stayed";
    }
}

TEST(OutputFile, AReplacedFileKeepsItsOwnerAndGroupWherePermitted) {
    if (!is_root())
        GTEST_SKIP() << "only root may give a file to another user";
    ScratchDir dir;
    const std::string path = dir.at("frame.raw");
    std::string error;
    ASSERT_TRUE(write_output(path, write_payload, error)) << error;
    // These are ids no ordinary user could hand out. A fresh file would belong to the creating
    // user unless the owner and group are carried over.
    ASSERT_EQ(chown(path.c_str(), 4321, 5432), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // A second name for the old inode, used to tell a replaced file from one rewritten in place.
    ASSERT_EQ(link(path.c_str(), dir.at("hard-link").c_str()), 0);

    ASSERT_TRUE(write_output(
        path, [](std::FILE* stream) { return std::fputs("new", stream) >= 0; }, error))
        << error;
    const struct stat after = lstat_of(path);
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 5432u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(file_text(path), "new");
    // A new file: the documented contract is that other links keep the old bytes.
    EXPECT_EQ(file_text(dir.at("hard-link")), payload);
}

} // namespace
