// The saver window and its message loop; see saver_window.h.
#include "windows/saver_window.h"

#include "windows/animation_window.h"
#include "windows/password_hooks.h"
#include "windows/shell_state.h"

namespace {

// The class name together with the full-screen title is how full_screen_saver_running finds
// another running saver, and WM_SETTEXT is refused so that the title stays fixed.
constexpr char saver_class_name[] = "WindowsScreenSaverClass";
constexpr char full_screen_title[] = "Screen Saver";
constexpr char preview_title[] = "Preview";
constexpr WORD class_icon_id = 100;
constexpr UINT class_style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
constexpr DWORD full_screen_style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD preview_style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
// The system commands that would switch away from or restart the full-screen saver.
constexpr WPARAM refused_commands[] = {SC_NEXTWINDOW, SC_PREVWINDOW, SC_SCREENSAVE};

// The rect holds width and height in right and bottom, the form CreateWindowExA takes.
struct WindowPlacement {
    HWND parent;
    DWORD extended_style;
    DWORD style;
    const char* title;
    RECT rect; // left, top, width, height
};

// Another full-screen saver is brought to the front instead of a second one starting; run_saver
// then returns 0.
bool full_screen_saver_running() {
    HWND other = FindWindowA(saver_class_name, full_screen_title);
    if (!other || !IsWindow(other))
        return false;
    SetForegroundWindow(other);
    return true;
}

LRESULT on_create(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    ShellState& shell = the_shell();
    // Only an input method the process already has is detached; IMM32 is never loaded for it.
    shell.imm_module = GetModuleHandleA("IMM32.DLL");
    if (shell.imm_module) {
        // ImmAssociateContext with a null context detaches the window's input context and returns
        // the previous one, which is kept for on_destroy to put back.
        shell.imm_associate_context =
            library_function<ImmAssociateContextFunction>(shell.imm_module, "ImmAssociateContext");
        if (shell.imm_associate_context)
            shell.saved_input_context = shell.imm_associate_context(window, nullptr);
    }
    // The starting cursor position is recorded before any mouse message arrives; only the
    // full-screen window hides the cursor.
    GetCursorPos(&shell.last_cursor_pos);
    if (!shell.preview_mode)
        SetCursor(nullptr);
    return animation_window_proc(window, message, wparam, lparam);
}

LRESULT on_destroy(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const ShellState& shell = the_shell();
    // The old context goes back only when one was saved. PostQuitMessage makes GetMessageA return
    // 0, ending run_message_loop with code 0.
    if (shell.imm_module && shell.imm_associate_context && shell.saved_input_context)
        shell.imm_associate_context(window, shell.saved_input_context);
    PostQuitMessage(0);
    return animation_window_proc(window, message, wparam, lparam);
}

// Help asked of the preview belongs to the dialog around it.
LRESULT forward_help_to_parent(HWND window, UINT message, LPARAM lparam) {
    HWND parent = GetParent(window);
    // Without a live parent, the message still counts as handled.
    if (!parent || !IsWindow(parent))
        return 1;
    // The parent receives its own handle as wparam, not the preview's handle.
    const auto parent_handle = reinterpret_cast<WPARAM>(parent);
    // WM_HELP points at a HELPINFO: the system refuses to post it (ERROR_MESSAGE_SYNC_ONLY) and
    // copies the record into the parent's process only for a sent message.
    if (message == WM_HELP)
        SendMessageA(parent, message, parent_handle, lparam);
    else
        PostMessageA(parent, message, parent_handle, lparam);
    return 1;
}

bool refused_system_command(WPARAM command) {
    for (WPARAM refused : refused_commands)
        if (command == refused)
            return true;
    return false;
}

int32_t run_message_loop() {
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // After WM_QUIT, the message holds the code that was given to PostQuitMessage.
    return static_cast<int32_t>(message.wParam);
}

} // namespace

// For a clip box of {-1280, 0, 1920, 1080}, the full-screen window goes at left -1280 with width
// 3200 and height 1080.
RECT screen_clip_box() {
    RECT box = {0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    GetClipBox(screen, &box);
    ReleaseDC(nullptr, screen);
    return box;
}

int32_t run_saver(HWND parent) {
    ShellState& shell = the_shell();
    WNDCLASSA saver_class = {};
    saver_class.style = class_style;
    saver_class.lpfnWndProc = saver_window_proc;
    saver_class.hInstance = shell.instance;
    saver_class.hIcon = LoadIconA(shell.instance, MAKEINTRESOURCEA(class_icon_id));
    saver_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    saver_class.lpszClassName = saver_class_name;

    WindowPlacement placement = {};
    if (parent) {
        RECT client = {0, 0, 0, 0};
        GetClientRect(parent, &client);
        placement = {parent, 0, preview_style, preview_title, {0, 0, client.right, client.bottom}};
        shell.preview_mode = true;
    } else {
        RECT box = screen_clip_box();
        placement = {nullptr,
                     WS_EX_TOPMOST,
                     full_screen_style,
                     full_screen_title,
                     {box.left, box.top, box.right - box.left, box.bottom - box.top}};
        // The check comes before the verifier is loaded, so a second instance that quits at once
        // never touches the password state.
        if (full_screen_saver_running())
            return 0;
        load_password_verifier();
    }
    shell.autoplay_message = shell.is_win9x ? RegisterWindowMessageA("QueryCancelAutoPlay") : 0;

    if (RegisterClassA(&saver_class)) {
        shell.saver_window = CreateWindowExA(
            placement.extended_style, saver_class_name, placement.title, placement.style,
            placement.rect.left, placement.rect.top, placement.rect.right, placement.rect.bottom,
            placement.parent, nullptr, shell.instance, nullptr);
    }
    int32_t result = saver_window_failed;
    if (shell.saver_window) {
        // Only the full-screen window takes the foreground; a preview leaves focus with the dialog
        // around it.
        if (!parent)
            SetForegroundWindow(shell.saver_window);
        result = run_message_loop();
    }
    // Reached on every path after the running check, including a failed window. In preview no
    // verifier was loaded here, so unloading finds no module and does nothing.
    unload_password_verifier();
    return result;
}

LRESULT CALLBACK saver_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const ShellState& shell = the_shell();
    switch (message) {
    case WM_CREATE:
        return on_create(window, message, wparam, lparam);
    case WM_DESTROY:
        return on_destroy(window, message, wparam, lparam);
    case WM_SETTEXT: // the title is how a running saver is found; it never changes
        return 0;
    case WM_PAINT:
        // Once closing is allowed, painting goes to the default procedure and the animation no
        // longer draws. Until then, each paint hides the cursor again in full screen.
        if (shell.close_allowed)
            return DefWindowProcA(window, message, wparam, lparam);
        if (!shell.preview_mode)
            SetCursor(nullptr);
        break;
    case WM_HELP:
    case WM_CONTEXTMENU:
        if (shell.preview_mode)
            return forward_help_to_parent(window, message, lparam);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Once closing is allowed, input goes to the default procedure instead of the animation.
        if (shell.close_allowed)
            return DefWindowProcA(window, message, wparam, lparam);
        break;
    case WM_SYSCOMMAND:
        // Full screen refuses task switching and a restart of the saver, while the preview passes
        // every command on.
        if (!shell.preview_mode && refused_system_command(wparam))
            return 0;
        break;
    case WM_TIMER:
        // Timer ticks that arrive after closing was allowed are dropped.
        if (shell.close_allowed)
            return 0;
        Sleep(0); // give up the rest of the time slice
        break;
    default:
        break;
    }
    return animation_window_proc(window, message, wparam, lparam);
}
