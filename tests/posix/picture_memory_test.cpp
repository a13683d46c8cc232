// Reading any file allocates less than picture_memory_bound, whatever the file claims: each file
// is read in a child process whose address space may grow by no more than that.
#include "posix/image_limits.h"
#include "posix/picture_file.h"
#include "tests/posix/image_files.h"
#include "tests/posix/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using PictureMemoryTest = TestFolder;

// The process's address space now, from /proc/self/status.
long address_space_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stol(line.substr(7)) * 1024;
    return -1;
}

// Reads the file in a child limited to its present address space plus the bound; the child's
// status is 0 when the error line contains `expected` (or there is a picture and `expected` is
// empty), 1 otherwise, and anything else if it ran out of memory.
int read_in_limited_child(const std::string& path, const std::string& expected) {
    const pid_t child = fork();
    if (child == 0) {
        const auto limit = static_cast<rlim_t>(address_space_bytes() + picture_memory_bound);
        const rlimit address_space{limit, limit};
        if (setrlimit(RLIMIT_AS, &address_space) != 0)
            _exit(3);
        const PictureFile file = read_picture_file(path);
        const bool as_expected =
            expected.empty() ? file.error.empty() : file.error.find(expected) != std::string::npos;
        if (!as_expected)
            std::fprintf(stderr, "%s\n", file.error.c_str());
        _exit(as_expected ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST_F(PictureMemoryTest, ReadingStaysUnderTheBound) {
    write_png_claiming(path("claims-huge.png"), 100000, 100000);
    write_png_claiming(path("claims-wide.png"), 2000000000, 1);
    JpegOptions progressive;
    progressive.progressive = true;
    progressive.full_chroma = true;
    // 24 megapixels of full-resolution colour: 144 MB of coefficients, within the bound.
    write_gradient_jpeg(path("large-progressive.jpg"), 6000, 4000, progressive);
    // 49 megapixels: within the pixel limit, but its 294 MB of coefficients are not.
    write_gradient_jpeg(path("too-large-progressive.jpg"), 7000, 7000, progressive);
    write_gradient_jpeg(path("large-baseline.jpg"), 7000, 7000);
    TestImage small(64, 48);
    PngOptions chunks;
    chunks.text_bytes = 64L << 20;
    chunks.profile_bytes = 8L << 20;
    write_png(path("chunks.png"), small, chunks);

    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"claims-huge.png", "100000x100000 pixels"},
        {"claims-wide.png", "2000000000x1 pixels"},
        {"large-progressive.jpg", ""},
        {"too-large-progressive.jpg", "needs more memory to decode than the 192 MiB allowed"},
        {"large-baseline.jpg", ""},
        {"chunks.png", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_in_limited_child(path(c.name), c.expected), 0) << c.name;
}
