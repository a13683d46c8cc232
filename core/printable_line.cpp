// Control characters spelled out; see printable_line.h.
#include "core/printable_line.h"

std::string printable_line(const std::string& text) {
    std::string line;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F) {
            const char digits[] = "0123456789ABCDEF";
            line += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        } else {
            line += character;
        }
    }
    return line;
}
