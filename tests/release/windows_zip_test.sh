#!/usr/bin/env bash
# The Windows download holds exactly the i686 zafimu.scr, x64/zafimu.scr, README.txt,
# LICENSE.txt and the two registry files of the enlargement; each saver is built for its
# architecture, loads under Wine and shows its settings dialog for /c, which Escape ends with exit
# code 2; the registry files, imported by Wine's registry editor, set and remove the Scale value
# and touch nothing else. Runs on its own Xvfb (-displayfd) with a throw-away Wine prefix.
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
[ "$listing" = "LICENSE.txt README.txt enlarge-off.reg enlarge-on.reg x64/zafimu.scr zafimu.scr " ] ||
    fail "the archive holds: $listing"
pass "the archive holds exactly zafimu.scr, x64/zafimu.scr, README.txt, LICENSE.txt," \
    "enlarge-on.reg and enlarge-off.reg"

unzip -q "$zip" -d "$work/files"
i686_format=$(i686-w64-mingw32-objdump -f "$work/files/zafimu.scr" | sed -n 's/.*file format //p')
x64_format=$(x86_64-w64-mingw32-objdump -f "$work/files/x64/zafimu.scr" | sed -n 's/.*file format //p')
[ "$i686_format" = pei-i386 ] || fail "zafimu.scr is $i686_format, not pei-i386"
[ "$x64_format" = pei-x86-64 ] || fail "x64/zafimu.scr is $x64_format, not pei-x86-64"
pass "zafimu.scr is $i686_format, x64/zafimu.scr is $x64_format"
grep -q "^zafimu $version for Windows" "$work/files/README.txt" || fail "README.txt does not name version $version"
grep -q 'MIT License' "$work/files/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
for text in README.txt LICENSE.txt enlarge-on.reg enlarge-off.reg; do
    [ "$(grep -c $'\r$' "$work/files/$text")" = "$(wc -l <"$work/files/$text")" ] ||
        fail "$text has lines that do not end in CR LF"
done
for reg in enlarge-on.reg enlarge-off.reg; do
    [ "$(head -n 1 "$work/files/$reg")" = $'REGEDIT4\r' ] || fail "$reg does not start with REGEDIT4"
    grep -q "$reg" "$work/files/README.txt" || fail "README.txt does not mention $reg"
done
pass "README.txt names version $version and both registry files; all four texts have Windows" \
    "line ends; the registry files are REGEDIT4"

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

# The registry files as a double click imports them (without the question), in a key that holds
# another value of ours and beside another program's key: each changes Scale alone.
key='HKCU\Software\zafimu'
registry_values() { # the names, types and data under a key, each ending in ";"; nothing without it
    wine reg query "$1" 2>/dev/null | tr -d '\r' | awk 'NF >= 3 {print $1, $2, $3}' | sort |
        tr '\n' ';' || true
}
import_reg() {
    wine regedit /S "$(winepath -w "$work/files/$1")" >/dev/null 2>&1 || fail "regedit refused $1"
}
wine reg add "$key" /v Other /t REG_SZ /d kept /f >/dev/null 2>&1
wine reg add 'HKCU\Software\zafimu-neighbour' /v Scale /t REG_DWORD /d 5 /f >/dev/null 2>&1
import_reg enlarge-on.reg
on=$(registry_values "$key")
[ "$on" = "Other REG_SZ kept;Scale REG_DWORD 0x0;" ] || fail "after enlarge-on.reg the key holds: $on"
import_reg enlarge-off.reg
off=$(registry_values "$key")
[ "$off" = "Other REG_SZ kept;" ] || fail "after enlarge-off.reg the key holds: $off"
neighbour=$(registry_values 'HKCU\Software\zafimu-neighbour')
[ "$neighbour" = "Scale REG_DWORD 0x5;" ] || fail "another key changed: $neighbour"
pass "enlarge-on.reg sets Scale to the DWORD 0, enlarge-off.reg removes it; nothing else changes"
