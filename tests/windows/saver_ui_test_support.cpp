// Helpers of the Windows-side end-to-end tests; see saver_ui_test_support.h.
#include "saver_ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Filled by run_ui_tests with the arguments after the program name, once gtest has removed its own
// flags.
std::vector<std::string> arguments;

// In/out record for EnumWindows; found stays null when no window matches.
struct WindowSearch {
    DWORD process_id;
    const wchar_t* class_name;
    HWND found;
};

// Takes the first visible top-level window of that process whose class name equals class_name
// exactly, case included. Returning FALSE stops EnumWindows at it.
BOOL CALLBACK match_process_window(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner_process = 0;
    GetWindowThreadProcessId(window, &owner_process);
    if (owner_process == search->process_id && IsWindowVisible(window) &&
        window_class(window) == search->class_name) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// A failure is non-fatal, so the test goes on. The result is returned so callers can skip steps,
// as in if (check(...)). Messages longer than 1023 characters are cut.
bool check(bool ok, const char* format, ...) {
    if (!ok) {
        char message[1024];
        std::va_list arguments_of_message;
        va_start(arguments_of_message, format);
        std::vsnprintf(message, sizeof message, format, arguments_of_message);
        va_end(arguments_of_message);
        ADD_FAILURE() << message;
    }
    return ok;
}

// InitGoogleTest strips gtest flags from argv and lowers argc, so the count bounds apply to the
// program's own arguments. preview_test allows 1 or 2 and prints its usage, returning 2 without
// running tests, otherwise.
int run_ui_tests(int argc, char** argv, int least, int most, const char* usage) {
    testing::InitGoogleTest(&argc, argv);
    if (argc - 1 < least || argc - 1 > most) {
        std::printf("usage: %s\n", usage);
        return 2;
    }
    arguments.assign(argv + 1, argv + argc);
    return RUN_ALL_TESTS();
}

// at() throws for an index that was not given. Callers such as the preview test check
// test_argument_count first for optional arguments.
const std::string& test_argument(size_t index) {
    return arguments.at(index);
}

size_t test_argument_count() {
    return arguments.size();
}

// Dispatches at least once even for 0 ms. Unsigned subtraction keeps elapsed correct across a
// GetTickCount wrap.
void pump_messages(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds)
            return;
        // With no handles this waits only for new input, and never past the remaining time, so the
        // loop neither spins nor oversleeps.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

// The condition is tested before the timeout, so a condition that already holds returns true even
// with a zero timeout. Pumping between tries keeps this thread's windows answering.
bool wait_until(const std::function<bool()>& condition, DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start >= timeout_ms)
            return false;
        pump_messages(20);
    }
    return true;
}

// The lambda stores each result, so after a timeout this returns the last one found, which is
// null.
HWND wait_for_window(const std::function<HWND()>& find, DWORD timeout_ms) {
    HWND window = nullptr;
    wait_until([&] { return (window = find()) != nullptr; }, timeout_ms);
    return window;
}

// CreateProcessW may write into the command line, so it gets a writable, terminated copy. Because
// program is passed separately, the line's first token matters only as the child's argv[0].
StartedProcess start_process(const std::wstring& program, const std::wstring& command_line) {
    StartedProcess process;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::vector<wchar_t> line(command_line.begin(), command_line.end());
    line.push_back(L'\0');
    process.started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                     nullptr, nullptr, &startup, &process.info) != 0;
    check(process.started, "start %ls (error %lu)", command_line.c_str(), GetLastError());
    return process;
}

// Each path reports an exit code. A process never started, or killed below, yields the same code
// used for TerminateProcess.
bool wait_for_exit(StartedProcess& process, DWORD timeout_ms, DWORD& exit_code) {
    exit_code = 0xDEADBEEF;
    if (!process.started)
        return false;
    const bool ended = wait_until(
        [&] { return WaitForSingleObject(process.info.hProcess, 0) == WAIT_OBJECT_0; }, timeout_ms);
    // A hung child is killed rather than left behind, yet the return value still says it did not
    // end by itself.
    if (!ended) {
        TerminateProcess(process.info.hProcess, 0xDEADBEEF);
        WaitForSingleObject(process.info.hProcess, 5000);
    }
    GetExitCodeProcess(process.info.hProcess, &exit_code);
    CloseHandle(process.info.hProcess);
    CloseHandle(process.info.hThread);
    // Handles are closed and started cleared, so a second call returns false without touching
    // closed handles.
    process.started = false;
    return ended;
}

HWND find_process_window(DWORD process_id, const wchar_t* class_name) {
    WindowSearch search = {process_id, class_name, nullptr};
    EnumWindows(match_process_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Titles longer than 511 characters come back cut.
std::wstring window_text(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring window_class(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Formatted as an unsigned decimal of the full pointer width, the form the saver's command line is
// given.
std::wstring handle_text(HWND window) {
    return std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
}

std::wstring widen(const char* text) {
    wchar_t wide[1024] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 1024);
    return wide;
}

// A 32-bit top-down DIB section, so bits_[y * width + x] is pixel (x, y) counted from the top row.
// kept_ is restored before the bitmap is deleted.
ImageCanvas::ImageCanvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    kept_ = SelectObject(dc_, bitmap_);
}

ImageCanvas::~ImageCanvas() {
    SelectObject(dc_, kept_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

// GdiFlush makes batched GDI drawing reach the bits before they are copied. The top byte is masked
// off so only the colour bytes are compared.
Image ImageCanvas::image() const {
    GdiFlush();
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels.assign(bits_, bits_ + static_cast<size_t>(width_) * height_);
    for (uint32_t& pixel : image.pixels)
        pixel &= 0x00FFFFFF;
    return image;
}

// area is in screen coordinates; a rectangle {10, 20, 110, 70} captures 100 by 50 pixels.
Image capture_screen(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    ImageCanvas canvas(width, height);
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.dc(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return canvas.image();
}

namespace {

// Whether the font selected into `dc` has a glyph for every character of `text`.
bool has_every_glyph(HDC dc, const std::wstring& text) {
    // With GGI_MARK_NONEXISTING_GLYPHS, a character the font lacks gets index 0xFFFF.
    std::vector<WORD> glyphs(text.size());
    const DWORD found = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()),
                                         glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    if (found == GDI_ERROR)
        return false;
    for (WORD glyph : glyphs)
        if (glyph == 0xFFFF)
            return false;
    return true;
}

} // namespace

Image expected_text_on_black(int width, int height, int x, int y, const std::wstring& text) {
    ImageCanvas canvas(width, height);
    HFONT japanese = nullptr;
    HGDIOBJ kept = nullptr;
    // If the default font lacks a character, a font of the system font's size with the Shift JIS
    // charset is tried. The empty face name leaves the choice to font mapping.
    if (!has_every_glyph(canvas.dc(), text)) {
        LOGFONTW font = {};
        GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font);
        font.lfCharSet = SHIFTJIS_CHARSET;
        font.lfFaceName[0] = L'\0';
        japanese = CreateFontIndirectW(&font);
        kept = SelectObject(canvas.dc(), japanese);
        check(has_every_glyph(canvas.dc(), text),
              "neither the system font nor a Japanese font of its size has every glyph of the "
              "text: is a Japanese font installed?");
    }
    TextOutW(canvas.dc(), x, y, text.c_str(), static_cast<int>(text.size()));
    if (japanese) {
        SelectObject(canvas.dc(), kept);
        DeleteObject(japanese);
    }
    return canvas.image();
}

// Right and bottom are exclusive: a single lit pixel at (3, 5) gives {3, 5, 4, 6}. An all-black
// image leaves right at 0 and returns an all-zero rectangle.
RECT lit_bounds(const Image& image) {
    RECT bounds = {image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) == 0)
                continue;
            bounds.left = x < bounds.left ? x : bounds.left;
            bounds.top = y < bounds.top ? y : bounds.top;
            bounds.right = x + 1 > bounds.right ? x + 1 : bounds.right;
            bounds.bottom = y + 1 > bounds.bottom ? y + 1 : bounds.bottom;
        }
    }
    if (bounds.right == 0)
        bounds = {0, 0, 0, 0};
    return bounds;
}

bool save_bmp(const Image& image, const std::wstring& path) {
    // Each row is padded to a multiple of four bytes: width 5 needs 15 bytes, stored as 16.
    const int row_bytes = (image.width * 3 + 3) & ~3;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = image.width;
    info.biHeight = image.height; // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(row_bytes * image.height);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::vector<BYTE> pixels(info.biSizeImage, 0);
    for (int y = 0; y < image.height; ++y) {
        // The file stores rows bottom-up, so image row y goes to file row height - 1 - y.
        BYTE* row = &pixels[static_cast<size_t>(image.height - 1 - y) * row_bytes];
        for (int x = 0; x < image.width; ++x) {
            const uint32_t pixel = image.at(x, y);
            // The low byte goes first, then the next two, keeping the in-memory DIB byte order.
            row[x * 3] = static_cast<BYTE>(pixel);
            row[x * 3 + 1] = static_cast<BYTE>(pixel >> 8);
            row[x * 3 + 2] = static_cast<BYTE>(pixel >> 16);
        }
    }
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
              WriteFile(out, &info, sizeof info, &written, nullptr) &&
              WriteFile(out, pixels.data(), info.biSizeImage, &written, nullptr);
    CloseHandle(out);
    return ok;
}

size_t count_differences(const Image& a, const Image& b) {
    // With different sizes every pixel of the larger image counts as a difference.
    if (a.width != b.width || a.height != b.height)
        return a.pixels.size() > b.pixels.size() ? a.pixels.size() : b.pixels.size();
    size_t differences = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differences += a.pixels[i] != b.pixels[i];
    return differences;
}
