#!/usr/bin/env bash
# The install rules put the saver where Debian's XScreenSaver keeps hacks, its settings
# description where the settings program finds it, and its manual page in section 6.
# Usage: install_layout.sh BUILD_DIR
set -euo pipefail
build=$1
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
DESTDIR=$staging cmake --install "$build" --prefix /usr >/dev/null
for file in usr/libexec/xscreensaver/zafimu usr/share/xscreensaver/config/zafimu.xml \
    usr/share/man/man6/zafimu.6 usr/bin/zafimu-render; do
    [ -f "$staging/$file" ] || { echo "FAIL: /$file not installed" >&2; exit 1; }
done
[ -x "$staging/usr/libexec/xscreensaver/zafimu" ] || { echo "FAIL: the hack is not executable" >&2; exit 1; }
# The settings program reads the description with the hack's name and its --root command.
grep -q '<screensaver name="zafimu"' "$staging/usr/share/xscreensaver/config/zafimu.xml"
grep -q '<command arg="--root"/>' "$staging/usr/share/xscreensaver/config/zafimu.xml"
if command -v python3 >/dev/null; then
    python3 -c 'import sys, xml.etree.ElementTree as e; e.parse(sys.argv[1])' \
        "$staging/usr/share/xscreensaver/config/zafimu.xml"
fi
echo "ok: installed under /usr/libexec/xscreensaver, /usr/share/xscreensaver/config and man6"
