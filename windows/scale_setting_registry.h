// Reads the user's Scale setting for the full-screen frame from the registry.
#pragma once

#include "windows/scale_setting.h"

// The DWORD value Scale under HKEY_CURRENT_USER\Software\zafimu. Present only when the key opens
// and the value is a REG_DWORD of four bytes; any other type or size, or a failed read, counts as
// no setting. Uses only registry calls that every Windows from 95 on has.
ScaleSetting read_scale_setting();
