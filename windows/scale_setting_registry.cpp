// The Scale setting in the registry; see scale_setting_registry.h.
#include "windows/scale_setting_registry.h"

#include <windows.h>

ScaleSetting read_scale_setting() {
    ScaleSetting setting;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\zafimu", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return setting;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    // A longer value does not fit the buffer and fails with ERROR_MORE_DATA.
    const LONG result =
        RegQueryValueExA(key, "Scale", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) {
        setting.present = true;
        setting.value = value;
    }
    return setting;
}
