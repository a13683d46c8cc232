#!/usr/bin/env bash
# Two builds of the same tree, copied into two temporary folders of different names and depths,
# give byte-identical release artefacts: both zafimu.scr files, the Debian package, the zip and the
# browser page.
# Usage: reproducible_build.sh SOURCE_TREE
set -euo pipefail
source_tree=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../harness/harness.sh"
own_environment "$work"

first=$work/a/zafimu
second=$work/second-build/somewhere/deeper/zafimu-copy
for tree in "$first" "$second"; do
    bash "$source_tree/scripts/copy-source-tree.sh" "$source_tree" "$tree"
    bash "$tree/scripts/build-dist.sh" "$tree/dist" >"$tree.log" 2>&1 ||
        { tail -n 30 "$tree.log" >&2; fail "build-dist.sh failed in $tree"; }
done

compared=0
for artefact in build-dist/windows-i686/windows/zafimu.scr build-dist/windows-x86_64/windows/zafimu.scr \
    dist/zafimu_*.deb dist/zafimu-*-windows.zip dist/zafimu.html; do
    # shellcheck disable=SC2086
    one=$(cd "$first" && ls $artefact)
    [ -f "$first/$one" ] && [ -f "$second/$one" ] || fail "$one is missing from a build"
    if cmp -s "$first/$one" "$second/$one"; then
        echo "ok: $one is the same in both builds ($(stat -c %s "$first/$one") bytes," \
            "sha256 $(sha256sum <"$first/$one" | cut -c1-16)...)"
    else
        echo "FAIL: $one differs between the builds" >&2
        case $one in
            *.deb) diff <(dpkg-deb -c "$first/$one") <(dpkg-deb -c "$second/$one") >&2 || true ;;
            *) cmp -l "$first/$one" "$second/$one" | head -n 5 >&2 || true ;;
        esac
        exit 1
    fi
    compared=$((compared + 1))
done
[ "$compared" = 5 ] || fail "compared $compared artefacts, not 5"
