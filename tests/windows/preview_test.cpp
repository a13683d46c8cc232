// End-to-end test of the preview mode under Wine: zafimu.scr /p and /l draw the stored still
// into a child of a window of this program, forward context menus and help to it and end with it.
// Usage: preview_test.exe PATH_TO_ZAFIMU_SCR [SCREENSHOT.bmp]
// The screenshot, when asked for, is the preview drawn over the whole desktop.
#include "saver_ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "assets/resource_ids.h"

namespace {

constexpr wchar_t parent_class_name[] = L"ZafimuPreviewTestParent";
constexpr DWORD saver_start_timeout_ms = 15000;
constexpr DWORD saver_exit_timeout_ms = 10000;

struct ForwardedMessage {
    UINT message = 0; // 0 until one arrives
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    int help_control_id = 0; // WM_HELP: what the HELPINFO that arrived says
    LONG help_x = 0;
};
ForwardedMessage forwarded;

LRESULT CALLBACK parent_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CONTEXTMENU) {
        forwarded = {message, wparam, lparam};
        return 0;
    }
    if (message == WM_HELP) {
        const auto* help = reinterpret_cast<const HELPINFO*>(lparam);
        forwarded = {message, wparam, lparam, help->iCtrlId, help->MousePos.x};
        return 1;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A captioned top-level window whose client area has exactly the given size.
HWND create_parent(int client_width, int client_height) {
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN;
    RECT frame = {0, 0, client_width, client_height};
    AdjustWindowRect(&frame, style, FALSE);
    HWND parent = CreateWindowExW(0, parent_class_name, L"preview test", style, 60, 60,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    pump_messages(100);
    return parent;
}

// The still stretched the way the saver is meant to: whole rows and columns dropped or repeated.
Image expected_preview(HBITMAP still, int width, int height) {
    BITMAP size = {};
    GetObjectW(still, sizeof size, &size);
    ImageCanvas canvas(width, height);
    HDC still_dc = CreateCompatibleDC(canvas.dc());
    HGDIOBJ kept = SelectObject(still_dc, still);
    SetStretchBltMode(canvas.dc(), COLORONCOLOR);
    StretchBlt(canvas.dc(), 0, 0, width, height, still_dc, 0, 0, size.bmWidth, size.bmHeight,
               SRCCOPY);
    SelectObject(still_dc, kept);
    DeleteDC(still_dc);
    return canvas.image();
}

// Pixels that match neither the expected pixel nor one of its eight neighbours. Exact equality
// would also test how the system rounds source positions when it stretches; a shifted, flipped,
// black or unstretched picture fails this as well.
size_t count_misplaced_pixels(const Image& shown, const Image& expected) {
    if (shown.width != expected.width || shown.height != expected.height)
        return shown.pixels.size();
    size_t misplaced = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int ex = x + dx;
                    const int ey = y + dy;
                    found = ex >= 0 && ey >= 0 && ex < shown.width && ey < shown.height &&
                            expected.at(ex, ey) == shown.at(x, y);
                }
            }
            misplaced += !found;
        }
    }
    return misplaced;
}

struct PreviewCase {
    const wchar_t* letter;
    int width;
    int height;
};

void run_preview_case(const std::wstring& saver, const PreviewCase& test) {
    std::printf("preview %ls in %dx%d\n", test.letter, test.width, test.height);
    HWND parent = create_parent(test.width, test.height);
    RECT parent_client = {};
    GetClientRect(parent, &parent_client);
    check(parent_client.right == test.width && parent_client.bottom == test.height,
          "parent client area %ldx%ld", parent_client.right, parent_client.bottom);

    StartedProcess saver_process =
        start_process(saver, L"\"" + saver + L"\" " + test.letter + L" " + handle_text(parent));
    HWND child = wait_for_window(
        [&] { return FindWindowExW(parent, nullptr, L"WindowsScreenSaverClass", nullptr); },
        saver_start_timeout_ms);
    if (check(child != nullptr, "no saver child window in the parent")) {
        DWORD child_process = 0;
        GetWindowThreadProcessId(child, &child_process);
        check(child_process == saver_process.info.dwProcessId, "the child is the saver's");
        check(window_text(child) == L"Preview", "child title '%ls'", window_text(child).c_str());
        check((GetWindowLongW(child, GWL_STYLE) & WS_CHILD) != 0, "the saver window is a child");
        RECT client = {};
        GetClientRect(child, &client);
        check(client.right == parent_client.right && client.bottom == parent_client.bottom,
              "child client area %ldx%ld", client.right, client.bottom);

        forwarded = {};
        const LPARAM where = MAKELPARAM(70, 80);
        PostMessageW(child, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child), where);
        check(wait_until([] { return forwarded.message == WM_CONTEXTMENU; }, 5000),
              "WM_CONTEXTMENU did not reach the parent");
        check(forwarded.wparam == reinterpret_cast<WPARAM>(parent),
              "the forwarded WM_CONTEXTMENU does not name the parent");
        check(forwarded.lparam == where, "the forwarded position changed");

        // WM_HELP carries a pointer to a HELPINFO, so it can only be sent, not posted.
        forwarded = {};
        HELPINFO help = {};
        help.cbSize = sizeof help;
        help.iContextType = HELPINFO_WINDOW;
        help.iCtrlId = 4321;
        help.MousePos = {70, 80};
        DWORD_PTR result = 0;
        SendMessageTimeoutW(child, WM_HELP, 0, reinterpret_cast<LPARAM>(&help), SMTO_NORMAL, 5000,
                            &result);
        pump_messages(200);
        check(forwarded.message == WM_HELP, "WM_HELP did not reach the parent");
        check(forwarded.wparam == reinterpret_cast<WPARAM>(parent),
              "the forwarded WM_HELP does not name the parent");
        check(forwarded.help_control_id == 4321 && forwarded.help_x == 70,
              "the forwarded help record changed (control %d, x %ld)", forwarded.help_control_id,
              forwarded.help_x);
    }

    DestroyWindow(parent);
    DWORD exit_code = 0;
    check(wait_for_exit(saver_process, saver_exit_timeout_ms, exit_code),
          "the saver did not end with its parent");
    check(exit_code == 0, "preview exit code %ld", static_cast<long>(exit_code));
}

// The preview window of another process is not drawn on Wine's X11 screen, so the picture is
// checked with the desktop as the preview's parent: the saver's window is then a top-level window
// over the whole screen, and the still must fill it.
void run_desktop_parent_case(const std::wstring& saver, HBITMAP still,
                             const std::wstring& screenshot) {
    std::printf("preview over the whole desktop\n");
    HWND desktop = GetDesktopWindow();
    RECT screen = {};
    GetClientRect(desktop, &screen);
    StartedProcess saver_process =
        start_process(saver, L"\"" + saver + L"\" /p " + handle_text(desktop));
    HWND preview = wait_for_window(
        [&] {
            return find_process_window(saver_process.info.dwProcessId, L"WindowsScreenSaverClass");
        },
        saver_start_timeout_ms);
    if (check(preview != nullptr, "no preview window over the desktop")) {
        pump_messages(1000); // let the saver paint
        const Image shown = capture_screen(screen);
        const Image expected = expected_preview(still, screen.right, screen.bottom);
        const size_t exact = shown.pixels.size() - count_differences(shown, expected);
        const size_t misplaced = count_misplaced_pixels(shown, expected);
        std::printf("  %zu of %zu pixels exactly as expected\n", exact, shown.pixels.size());
        check(misplaced == 0, "%zu pixels of the preview are not the stretched still", misplaced);
        if (!screenshot.empty())
            check(save_bmp(shown, screenshot), "cannot write %ls", screenshot.c_str());
        PostMessageW(preview, WM_CLOSE, 0, 0);
    }
    DWORD exit_code = 0;
    check(wait_for_exit(saver_process, saver_exit_timeout_ms, exit_code),
          "the preview did not end after WM_CLOSE");
    check(exit_code == 0, "preview exit code %ld", static_cast<long>(exit_code));
}

// A handle that names no window: the saver creates nothing and exits with -1. So does a number
// past 32 bits, which no window handle has, rather than being read as the live window it would
// wrap round to.
void run_invalid_parent_case(const std::wstring& saver) {
    HWND gone = create_parent(50, 50);
    const std::wstring gone_handle = handle_text(gone);
    DestroyWindow(gone);
    HWND live = create_parent(50, 50);
    const uint64_t past_32_bits = (uint64_t{1} << 32) + reinterpret_cast<uintptr_t>(live);
    const std::wstring quoted = L"\"" + saver + L"\"";
    for (const std::wstring& line :
         {quoted + L" /p " + gone_handle, quoted + L" /p 0", quoted + L" /l " + gone_handle,
          quoted + L" /p " + std::to_wstring(past_32_bits)}) {
        StartedProcess saver_process = start_process(saver, line);
        DWORD exit_code = 0;
        check(wait_for_exit(saver_process, saver_exit_timeout_ms, exit_code), "%ls did not end",
              line.c_str());
        check(exit_code == 0xFFFFFFFF, "%ls: exit code %ld", line.c_str(),
              static_cast<long>(exit_code));
    }
    DestroyWindow(live);
}

} // namespace

TEST(Preview, WindowSizeForwardingAndPixels) {
    const std::wstring saver = widen(test_argument(0).c_str());

    WNDCLASSW parent_class = {};
    parent_class.lpfnWndProc = parent_window_proc;
    parent_class.hInstance = GetModuleHandleW(nullptr);
    parent_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    parent_class.lpszClassName = parent_class_name;
    RegisterClassW(&parent_class);

    HMODULE saver_data = LoadLibraryExW(saver.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    auto still = static_cast<HBITMAP>(LoadImageW(saver_data, MAKEINTRESOURCEW(PREVIEW_BITMAP_ID),
                                                 IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!check(still != nullptr, "bitmap %d not found in %ls", PREVIEW_BITMAP_ID, saver.c_str()))
        return;

    const PreviewCase cases[] = {{L"/p", 152, 112}, {L"/P", 320, 240}, {L"/l", 136, 170}};
    for (const PreviewCase& test : cases)
        run_preview_case(saver, test);
    run_desktop_parent_case(saver, still,
                            test_argument_count() == 2 ? widen(test_argument(1).c_str())
                                                       : std::wstring());
    run_invalid_parent_case(saver);

    DeleteObject(still);
    FreeLibrary(saver_data);
}

int main(int argc, char** argv) {
    return run_ui_tests(argc, argv, 1, 2, "preview_test PATH_TO_ZAFIMU_SCR [SCREENSHOT.bmp]");
}
