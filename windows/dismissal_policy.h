// When the full-screen saver ends: the last stage of the saver window's message chain.
#pragma once

#include <windows.h>

// Posts itself WM_CLOSE on a key or button press, mouse travel above the threshold, loss of
// activation or a power event; lets WM_CLOSE through only after the password check; answers
// WM_APP with the verifier. What it does not consume goes to DefWindowProcA.
LRESULT CALLBACK default_saver_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
