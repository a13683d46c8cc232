// The settings mode: the about box, dialog resource 2003.
#pragma once

#include <windows.h>

#include <cstdint>

// Shows the modal dialog owned by owner (or unowned) and returns what DialogBoxParamA returned:
// 1 after OK, 2 after cancel, its failure value when the dialog cannot be shown.
int32_t show_settings_dialog(HWND owner);
