// Shared helpers of the Windows-side end-to-end tests of the saver's preview, settings dialog and
// painting, GoogleTest programs that take the saver's path on their command line: starting
// zafimu.scr, waiting for its windows while this thread keeps answering the messages other
// processes send it, capturing the screen and reporting checks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Records one check in the running GoogleTest case: a failure with the printf-style message when
// `ok` is false. Returns `ok`.
bool check(bool ok, const char* format, ...);

// main() of such a program: runs its GoogleTest cases once GoogleTest has taken its own options,
// when `least` to `most` arguments remain (else prints the usage line and returns 2).
int run_ui_tests(int argc, char** argv, int least, int most, const char* usage);

// The arguments that remained, from 0; test_argument_count() of them.
const std::string& test_argument(size_t index);
size_t test_argument_count();

// Answers this thread's messages for `milliseconds`.
void pump_messages(DWORD milliseconds);

// Polls `condition` every few milliseconds while answering messages; false after `timeout_ms`.
bool wait_until(const std::function<bool()>& condition, DWORD timeout_ms);

// Polls `find` like wait_until; the window found, or NULL after `timeout_ms`.
HWND wait_for_window(const std::function<HWND()>& find, DWORD timeout_ms);

// A process started by start_process.
struct StartedProcess {
    PROCESS_INFORMATION info = {};
    bool started = false;
};

// Starts `program` with the whole command line `command_line` exactly as given (the program's
// own path included, quoted or not).
StartedProcess start_process(const std::wstring& program, const std::wstring& command_line);

// Waits for the process to end while answering messages. Returns false after `timeout_ms` and
// then ends the process, so a failed test leaves nothing behind.
bool wait_for_exit(StartedProcess& process, DWORD timeout_ms, DWORD& exit_code);

// The first visible top-level window of process `process_id` whose class is `class_name`.
HWND find_process_window(DWORD process_id, const wchar_t* class_name);

// The text of a window, read as UTF-16.
std::wstring window_text(HWND window);

// The class name of a window, read as UTF-16.
std::wstring window_class(HWND window);

// A window handle as the decimal text the command line carries.
std::wstring handle_text(HWND window);

// `text` (ASCII or the process's code page) as UTF-16.
std::wstring widen(const char* text);

// Pixels of a 32-bit top-down image, 0x00RRGGBB, row after row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A memory device context with a black width x height 32-bit DIB selected; draw into `dc`, then
// `image()` reads the pixels.
class ImageCanvas {
  public:
    ImageCanvas(int width, int height);
    ~ImageCanvas();
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;
    HDC dc() const { return dc_; }
    Image image() const;

  private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ kept_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// What the screen shows in `area` (screen coordinates).
Image capture_screen(const RECT& area);

// What a window painted black shows after TextOutW(text) at (x, y) with a device context's
// default attributes (black on opaque white) in a font that has every glyph of the text: the
// system font when it has them, else the font the system picks for the Japanese character set at
// the system font's size. A check fails when neither has them all.
Image expected_text_on_black(int width, int height, int x, int y, const std::wstring& text);

// The smallest rectangle around the pixels that are not black; empty when all are black.
RECT lit_bounds(const Image& image);

// Writes the image as a 24-bit BMP file (for the README's screenshots); false on failure.
bool save_bmp(const Image& image, const std::wstring& path);

// Number of pixels where the two images differ; images of different sizes differ everywhere.
size_t count_differences(const Image& a, const Image& b);
