#!/usr/bin/env bash
# The Windows download holds exactly the i686 zafimu.scr, x64/zafimu.scr, README.txt and
# LICENSE.txt; each saver is built for its architecture, loads under Wine and shows its settings
# dialog for /c, which Escape ends with exit code 2. Runs on its own Xvfb (-displayfd) with a
# throw-away Wine prefix.
# Usage: windows_zip_test.sh ZIP
set -euo pipefail
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
source "$(dirname "$0")/../harness/x-servers.sh"
own_environment "$work"
cleanup() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

version=$(basename "$zip" | sed -n 's/^zafimu-\(.*\)-windows\.zip$/\1/p')
[ -n "$version" ] || fail "$(basename "$zip") is not named zafimu-<version>-windows.zip"

listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$listing" = "LICENSE.txt README.txt x64/zafimu.scr zafimu.scr " ] ||
    fail "the archive holds: $listing"
pass "the archive holds exactly zafimu.scr, x64/zafimu.scr, README.txt and LICENSE.txt"

unzip -q "$zip" -d "$work/files"
i686_format=$(i686-w64-mingw32-objdump -f "$work/files/zafimu.scr" | sed -n 's/.*file format //p')
x64_format=$(x86_64-w64-mingw32-objdump -f "$work/files/x64/zafimu.scr" | sed -n 's/.*file format //p')
[ "$i686_format" = pei-i386 ] || fail "zafimu.scr is $i686_format, not pei-i386"
[ "$x64_format" = pei-x86-64 ] || fail "x64/zafimu.scr is $x64_format, not pei-x86-64"
pass "zafimu.scr is $i686_format, x64/zafimu.scr is $x64_format"
grep -q "^zafimu $version for Windows" "$work/files/README.txt" || fail "README.txt does not name version $version"
grep -q 'MIT License' "$work/files/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
for text in README.txt LICENSE.txt; do
    [ "$(grep -c $'\r$' "$work/files/$text")" = "$(wc -l <"$work/files/$text")" ] ||
        fail "$text has lines that do not end in CR LF"
done
pass "README.txt names version $version; both texts have Windows line ends"

# A display of our own and a throw-away prefix; the Japanese locale gives Wine code page 932,
# in which the saver's texts are written.
xvfb_start "$work" 1024x768x24 || fail "Xvfb did not start"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
wineboot -i >"$work/wineboot.log" 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
xdotool mousemove 512 384

caption=$'\u30cc\u30d5\u30a7\u30eb\u30fb' # the dialog's caption, ending in the middle dot
for saver in zafimu.scr x64/zafimu.scr; do
    (cd "$work/files" && exec wine "$saver" /c) >"$work/wine.log" 2>&1 &
    wine_pid=$!
    dialog_shown() {
        dialog=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1) || true
        [ -n "$dialog" ] || process_ended "$wine_pid"
    }
    wait_until 30 dialog_shown || true
    [ -n "$dialog" ] || { cat "$work/wine.log" >&2; fail "$saver /c showed no settings dialog"; }
    pass "$saver /c shows the settings dialog '$(xdotool getwindowname "$dialog")'"
    xdotool windowfocus --sync "$dialog" key Escape
    wait_for_exit "$wine_pid" 10
    [ "$exit_status" = 2 ] || fail "$saver /c ended with $exit_status after Escape, not 2"
    pass "Escape ended $saver /c with exit code 2"
done
