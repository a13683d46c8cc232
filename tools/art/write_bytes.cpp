// Writing a generated asset to a file.
#include "tools/art/write_bytes.h"

#include <cstdio>
#include <fstream>

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, const char* program) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing before the check flushes the buffer, so a failed open, write or flush all leave the
    // stream false here.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
        return false;
    }
    return true;
}
