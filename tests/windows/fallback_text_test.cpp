// End-to-end test of the full-screen saver without DirectDraw under Wine: the window stays black
// except for the text "DirectDraw初期化エラー", drawn with its top-left corner 80 pixels left of
// the screen's centre with every glyph (as GDI draws it in a font that has them all, whatever the
// code page and the fonts installed), and a key press still ends the saver with exit code 0.
// Usage: WINEDLLOVERRIDES=ddraw=d wine fallback_text_test.exe PATH_TO_ZAFIMU_SCR
// (Wine then refuses to load ddraw.dll into the test and the saver it starts.)
#include "saver_ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// "DirectDraw初期化エラー" as UTF-16.
constexpr wchar_t direct_draw_failed_text[] = L"DirectDraw\u521D\u671F\u5316\u30A8\u30E9\u30FC";

} // namespace

TEST(FallbackText, BlackWithTheTextAndAKeyEndsIt) {
    const std::wstring saver = widen(test_argument(0).c_str());
    check(LoadLibraryW(L"ddraw.dll") == nullptr, "DirectDraw is not disabled for this test");
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    SetCursorPos(width / 2, height / 2); // a moving pointer would end the saver at once

    StartedProcess saver_process = start_process(saver, L"\"" + saver + L"\" /s");
    HWND window = wait_for_window(
        [&] {
            return find_process_window(saver_process.info.dwProcessId, L"WindowsScreenSaverClass");
        },
        15000);
    if (check(window != nullptr, "no full-screen saver window")) {
        pump_messages(1500); // let it paint
        const Image shown = capture_screen({0, 0, width, height});
        const int x = width / 2 - 80;
        const int y = height / 2;
        const Image expected = expected_text_on_black(width, height, x, y, direct_draw_failed_text);
        const RECT text_box = lit_bounds(expected);
        const RECT shown_box = lit_bounds(shown);
        std::printf("text expected in (%ld,%ld)-(%ld,%ld), shown in (%ld,%ld)-(%ld,%ld)\n",
                    text_box.left, text_box.top, text_box.right, text_box.bottom, shown_box.left,
                    shown_box.top, shown_box.right, shown_box.bottom);
        check(text_box.left == x && text_box.top == y,
              "expected the reference text's top-left corner at (%d, %d), saw (%ld, %ld)", x, y,
              text_box.left, text_box.top);
        check(shown_box.left == text_box.left && shown_box.top == text_box.top &&
                  shown_box.right == text_box.right && shown_box.bottom == text_box.bottom,
              "expected the text in (%ld,%ld)-(%ld,%ld) as the reference, saw (%ld,%ld)-(%ld,%ld)",
              text_box.left, text_box.top, text_box.right, text_box.bottom, shown_box.left,
              shown_box.top, shown_box.right, shown_box.bottom);
        const size_t differences = count_differences(shown, expected);
        check(differences == 0, "%zu pixels of the screen differ from black with the text",
              differences);

        INPUT press[2] = {};
        press[0].type = press[1].type = INPUT_KEYBOARD;
        press[0].ki.wVk = press[1].ki.wVk = VK_SPACE;
        press[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, press, sizeof(INPUT));
    }
    DWORD exit_code = 0;
    check(wait_for_exit(saver_process, 15000, exit_code), "a key press did not end the saver");
    check(exit_code == 0, "expected exit code 0, saw %ld", static_cast<long>(exit_code));
}

int main(int argc, char** argv) {
    return run_ui_tests(argc, argv, 1, 1, "fallback_text_test PATH_TO_ZAFIMU_SCR");
}
