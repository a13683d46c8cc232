// Opening the file with care, telling PNG from JPEG by their signatures, and the lines.
#include "posix/picture_file.h"

#include "core/picture_import.h"
#include "posix/image_reading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each refusal leaves the picture empty, `converted` false and no warnings, so callers can tell
// failure only by a non-empty `error`, which reads "NAME: reason".
PictureFile refused(const std::string& name, const std::string& reason) {
    PictureFile file;
    file.error = name + ": " + reason;
    return file;
}

// An input shorter than a signature never matches it: a 5-byte file fails the 8-byte PNG test but
// can still match JPEG's 3 bytes or GIF's 4.
bool starts_with(const unsigned char* bytes, size_t size, const char* signature, size_t length) {
    return size >= length && std::memcmp(bytes, signature, length) == 0;
}

} // namespace

// Eight bytes covers the longest signature, PNG's. The stream is then rewound so that each decoder
// reads the file from its first byte.
PictureFile read_picture_stream(std::FILE* stream, const std::string& name) {
    unsigned char head[8];
    const size_t size = std::fread(head, 1, sizeof head, stream);
    // A zero-byte read means either a read error or an empty file, and ferror tells the two apart.
    if (size == 0)
        return refused(name, std::ferror(stream)
                                 ? std::string("cannot be read: ") + std::strerror(errno)
                                 : "is empty");
    // The rewind is why the stream must be seekable; a stream that cannot seek is refused here
    // rather than decoded from its ninth byte.
    if (std::fseek(stream, 0, SEEK_SET) != 0)
        return refused(name, "cannot be read from its start again");

    ImageReading reading;
    if (starts_with(head, size, "\x89PNG\r\n\x1a\n", 8))
        reading = read_png_image(stream);
    else if (starts_with(head, size, "\xff\xd8\xff", 3))
        reading = read_jpeg_image(stream);
    else if (starts_with(head, size, "GIF8", 4))
        return refused(name, "is a GIF image; pictures are made from PNG and JPEG images");
    else
        return refused(name, "is not a PNG or JPEG image");
    // A decoder's message gets the same "NAME: " prefix as this file's own refusals.
    if (!reading.error.empty())
        return refused(name, reading.error);

    // Conversion can still refuse the image, and every warning it gives is prefixed with the name
    // as well.
    PictureImport import = picture_from_fitted_image(reading.image);
    if (!import.refusal.empty())
        return refused(name, import.refusal);
    PictureFile file;
    file.picture = std::move(import.picture);
    file.converted = import.converted;
    for (const std::string& warning : import.warnings)
        file.warnings.push_back(name + ": " + warning);
    return file;
}

PictureFile read_picture_file(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refused(path, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat status {};
    // `status` is zero-filled, so if fstat fails S_ISDIR is false and the refusal is the "not a
    // regular file" line.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool directory = S_ISDIR(status.st_mode);
        close(fd);
        return refused(path, directory ? "is a directory, not an image"
                                       : "is not a regular file (a FIFO, device or socket), "
                                         "so not an image");
    }
    // O_NONBLOCK is cleared before fdopen so that reads on the regular file block normally. If
    // fcntl or fdopen fails, the descriptor is still ours to close; once fdopen succeeds, fclose
    // closes it.
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* stream =
        flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "rb");
    if (stream == nullptr) {
        close(fd);
        return refused(path, std::string("cannot be read: ") + std::strerror(errno));
    }
    PictureFile file = read_picture_stream(stream, path);
    std::fclose(stream);
    return file;
}
