// The frame --find-frame looks for: a wrong size is refused before reading, pipes and standard
// input are read no further than a frame and a byte, and every failure names its reason.
#include "render/frame_file.h"
#include "tests/render/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t frame_size = 640 * 480;

void make_file(const std::string& path, off_t size) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(ftruncate(descriptor, size), 0);
    close(descriptor);
}

// Writes `size` bytes into a FIFO from a thread, stopping quietly when the reader goes away.
std::thread feed_fifo(const std::string& path, size_t size) {
    return std::thread([path, size] {
        const int descriptor = open(path.c_str(), O_WRONLY);
        if (descriptor < 0)
            return;
        const std::string chunk(65536, 'x');
        for (size_t sent = 0; sent < size;) {
            const ssize_t count =
                write(descriptor, chunk.data(), std::min(chunk.size(), size - sent));
            if (count <= 0)
                break;
            sent += static_cast<size_t>(count);
        }
        close(descriptor);
    });
}

TEST(ReadFrameFile, ReadsExactlyOneFrameAndRefusesAnyOtherSize) {
    ScratchDir dir;
    signal(SIGPIPE, SIG_IGN);
    const struct {
        const char* what;
        size_t fifo_bytes; // 0: a regular file of file_bytes
        off_t file_bytes;
        const char* error;
    } cases[] = {
        {"a file of one frame", 0, frame_size, ""},
        {"a file a byte short", 0, frame_size - 1, "holds 307199 bytes, a frame"},
        // Sparse: refused by its size, long before reading three gigabytes could end.
        {"a 3 GB file", 0, off_t{3} << 30, "holds 3221225472 bytes, a frame"},
        {"a pipe of one frame", frame_size, 0, ""},
        {"a pipe a byte short", frame_size - 1, 0, "holds 307199 bytes, a frame"},
        {"a pipe of a gigabyte", size_t{1} << 30, 0, "holds more than 307200 bytes, a frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.at("frame");
        unlink(path.c_str());
        std::thread feeder;
        if (c.fifo_bytes != 0) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            feeder = feed_fifo(path, c.fifo_bytes);
        } else {
            make_file(path, c.file_bytes);
        }
        std::vector<uint8_t> bytes;
        std::string error;
        const bool read = read_frame_file(path, frame_size, bytes, error);
        if (feeder.joinable())
            feeder.join();
        EXPECT_EQ(read, *c.error == '\0') << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_LE(bytes.capacity(), frame_size + 1) << "more than a frame held in memory";
        if (read) {
            EXPECT_EQ(bytes.size(), frame_size);
        }
    }
}

TEST(ReadFrameFile, EveryFailureNamesItsReason) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.at("folder").c_str(), 0755), 0);
    const struct {
        std::string path;
        const char* error;
    } cases[] = {
        {dir.at("missing"), "': No such file or directory"},
        {dir.at("folder"), "': Is a directory"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(read_frame_file(c.path, frame_size, bytes, error));
        EXPECT_EQ(error, "cannot read '" + c.path + c.error);
    }

    // Standard input closed: "-" names it and says why.
    const int saved = dup(STDIN_FILENO);
    close(STDIN_FILENO);
    std::vector<uint8_t> bytes;
    std::string error;
    const bool read = read_frame_file("-", frame_size, bytes, error);
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_FALSE(read);
    EXPECT_EQ(error, "cannot read standard input: Bad file descriptor");
}

} // namespace
