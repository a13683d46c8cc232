#!/usr/bin/env bash
# Copies the source tree, without build folders and release artefacts, into a new folder: what the
# Debian package is built from and what the reproducibility test builds twice. In a git checkout
# these are the tracked files and any new ones that are not ignored; elsewhere all files but the
# build and dist folders and the logs at the top (a test run's own output may be going there).
# Usage: scripts/copy-source-tree.sh SOURCE DESTINATION
set -euo pipefail
source=$1
destination=$2
mkdir -p "$destination"
if git -C "$source" rev-parse --show-toplevel >/dev/null 2>&1 &&
    [ "$(git -C "$source" rev-parse --show-toplevel)" = "$(cd "$source" && pwd)" ]; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -cf -) | tar -xf - -C "$destination"
else
    (cd "$source" && tar --exclude='./build*' --exclude=./dist --exclude=./out \
        --exclude=./.git --exclude='./*.log' -cf - .) | tar -xf - -C "$destination"
fi
