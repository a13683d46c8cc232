// Control characters spelled out; see printable_line.h.
#include "core/printable_line.h"

#include <cstddef>
#include <cstdint>

namespace {

const char hex_digits[] = "0123456789ABCDEF";

// The length of the well-formed UTF-8 sequence at text[at] and its code point; 0 when the bytes
// there start none (a stray continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF or a sequence cut short).
size_t utf8_sequence(const std::string& text, size_t at, uint32_t& code_point) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    unsigned char least = 0x80; // the range of the second byte, which rules out the bad forms
    unsigned char most = 0xBF;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0Fu;
        least = lead == 0xE0 ? 0xA0 : 0x80;
        most = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07u;
        least = lead == 0xF0 ? 0x90 : 0x80;
        most = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length || byte(1) < least || byte(1) > most)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
        code_point = (code_point << 6) | (byte(i) & 0x3Fu);
    }
    return length;
}

// C1 controls, and the characters that reorder or break the text around them.
bool is_hidden_control(uint32_t code_point) {
    return (code_point >= 0x80 && code_point <= 0x9F) || code_point == 0x061C ||
           code_point == 0x200E || code_point == 0x200F ||
           (code_point >= 0x2028 && code_point <= 0x202E) ||
           (code_point >= 0x2066 && code_point <= 0x2069);
}

void append_byte_escape(std::string& line, unsigned char byte) {
    line += std::string("\\x") + hex_digits[byte >> 4] + hex_digits[byte & 15];
}

void append_character_escape(std::string& line, uint32_t code_point) {
    line += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        line += hex_digits[(code_point >> shift) & 15];
}

} // namespace

std::string printable_line(const std::string& text) {
    std::string line;
    for (size_t at = 0; at < text.size();) {
        uint32_t code_point = 0;
        const size_t length = utf8_sequence(text, at, code_point);
        if (length == 0 || code_point < 0x20 || code_point == 0x7F) {
            append_byte_escape(line, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (is_hidden_control(code_point))
            append_character_escape(line, code_point);
        else
            line.append(text, at, length);
        at += length;
    }
    return line;
}
