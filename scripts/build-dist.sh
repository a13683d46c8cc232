#!/usr/bin/env bash
# Builds every release artefact into dist/ (or DIST_DIR):
#   zafimu_<version>_<arch>.deb      the Debian package (X11 saver, settings description, renderer)
#   zafimu-<version>-windows.zip     zafimu.scr for i686 at the top, x64/zafimu.scr, README.txt,
#                                    LICENSE.txt and the two registry files that turn the
#                                    enlargement on and off
#   zafimu.html                      the browser page, one file with the module inside
#   SHA256SUMS
# The same commit gives the same bytes in any folder: times come from SOURCE_DATE_EPOCH (by
# default the date of the newest debian/changelog entry) and no build path is kept.
# The Windows builds and the page go to build-dist/; the package is built in a temporary copy of the tree.
# Usage: scripts/build-dist.sh [DIST_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$here/dist}
builds=$here/build-dist
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$here/debian/changelog" -STimestamp)}
export TZ=UTC LC_ALL=C.UTF-8
rm -f "$dist"/zafimu_*.deb "$dist"/zafimu-*-windows.zip "$dist/zafimu.html" "$dist/SHA256SUMS"

# zafimu.scr for each architecture: the saver alone, without its tests.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
for arch in i686 x86_64; do
    cmake -S "$here" -B "$builds/windows-$arch" "${generator[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZAFIMU_WARNINGS_AS_ERRORS=ON >/dev/null
    cmake --build "$builds/windows-$arch" --target zafimu --parallel "$(nproc)"
done
version=$(cat "$builds/windows-i686/version.txt")

# The browser page, built by Emscripten (Debian's finds its JavaScript parser through NODE_PATH);
# its script is bundled by esbuild, which the build installs from package-lock.json with npm ci.
NODE_PATH=/usr/share/nodejs cmake -S "$here" -B "$builds/web" "${generator[@]}" \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZAFIMU_BUILD_WINDOWS=OFF \
    -DZAFIMU_WARNINGS_AS_ERRORS=ON >/dev/null
NODE_PATH=/usr/share/nodejs cmake --build "$builds/web" --target zafimu_page --parallel "$(nproc)"
cp "$builds/web/web/zafimu.html" "$dist/zafimu.html"

# The Debian package, from a copy of the tree: dpkg-buildpackage writes beside the tree it builds.
bash "$here/scripts/copy-source-tree.sh" "$here" "$work/zafimu-$version"
(cd "$work/zafimu-$version" && dpkg-buildpackage -us -uc -b >"$work/dpkg-buildpackage.log" 2>&1) || {
    tail -n 40 "$work/dpkg-buildpackage.log" >&2
    echo "build-dist: dpkg-buildpackage failed" >&2
    exit 1
}
cp "$work"/zafimu_"$version"_*.deb "$dist/"

# The Windows download: fixed order, times and permissions, so the archive is reproducible.
python3 - "$dist/zafimu-$version-windows.zip" "$SOURCE_DATE_EPOCH" \
    "zafimu.scr=$builds/windows-i686/windows/zafimu.scr" \
    "x64/zafimu.scr=$builds/windows-x86_64/windows/zafimu.scr" \
    "README.txt=$builds/windows-i686/windows/README.txt" \
    "LICENSE.txt=$here/LICENSE" \
    "enlarge-on.reg=$here/windows/enlarge-on.reg" \
    "enlarge-off.reg=$here/windows/enlarge-off.reg" <<'PYTHON'
import sys, time, zipfile
archive, epoch, entries = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
with zipfile.ZipFile(archive, "w") as out:
    for entry in entries:
        name, path = entry.split("=", 1)
        data = open(path, "rb").read()
        # Windows line ends, as Notepad and the registry editors of old Windows expect.
        if name.endswith((".txt", ".reg")):
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        info = zipfile.ZipInfo(name, stamp)
        info.create_system = 0
        info.external_attr = 0
        info.compress_type = zipfile.ZIP_DEFLATED
        out.writestr(info, data, compresslevel=9)
PYTHON

(cd "$dist" && sha256sum zafimu_"$version"_*.deb "zafimu-$version-windows.zip" zafimu.html >SHA256SUMS)
echo "build-dist: in $dist:"
(cd "$dist" && ls -l zafimu_"$version"_*.deb "zafimu-$version-windows.zip" zafimu.html && cat SHA256SUMS)
