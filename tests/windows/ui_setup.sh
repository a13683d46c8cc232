#!/usr/bin/env bash
# Prepares the Wine session for the preview and settings tests: Wine draws the window frames
# itself (there is no window manager), so screenshots show the caption; and a stand-in handler
# for https addresses records what it is asked to open. Wine 8 looks handlers up under HKLM only
# (HKEY_CLASSES_ROOT), not under HKCU\Software\Classes.
# Usage: ui_setup.sh URL_RECORDER_EXE
set -euo pipefail
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
cp "$1" "$WINEPREFIX/drive_c/url_recorder.exe"
wine reg add 'HKLM\Software\Classes\https\shell\open\command' /ve \
  /d '"C:\url_recorder.exe" "%1"' /f >/dev/null 2>&1
echo "ok: window frames by Wine, https addresses recorded by C:\\url_recorder.exe"
