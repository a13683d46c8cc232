// libFuzzer target for the saver's command-line rules: any bytes as a command line must give an
// argument text and a handle text inside the line, without reading past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "windows/command_line.h"

namespace {

// Code page 932's lead bytes, as CharNextA passes a double-byte character whole.
const char* next_cp932_character(const char* character) {
    auto lead = static_cast<unsigned char>(*character);
    bool is_lead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    return is_lead && character[1] != '\0' ? character + 2 : character + 1;
}

void require_inside(const char* at, const char* begin, const char* end) {
    if (at < begin || at > end)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the platform; the rest is the command line, without its own NULs.
    bool is_win9x = (data[0] & 1) != 0;
    std::vector<char> line(data + 1, data + size);
    line.push_back('\0');
    const char* begin = line.data();
    const char* end = begin + std::strlen(begin);

    const char* arguments = skip_program_path(begin, next_cp932_character);
    require_inside(arguments, begin, end);
    ModeRequest request = decide_mode(arguments, is_win9x);
    if (request.handle_text) {
        require_inside(request.handle_text, arguments, end);
        parse_window_handle(request.handle_text);
    }
    bool takes_handle_text = request.mode == SaverMode::preview ||
                             request.mode == SaverMode::password_change ||
                             request.mode == SaverMode::settings;
    if (request.handle_text && !takes_handle_text)
        std::abort();
    return 0;
}
