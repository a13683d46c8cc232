#!/usr/bin/env bash
# Builds the release artefacts into dist/ and checks them: lintian on the Debian package; the
# package installed with apt, run by XScreenSaver and shown by its settings program, then purged;
# the Windows zip's contents and both savers under Wine; and two more builds, in other folders,
# giving the same bytes. Installing the package needs root.
# Usage: scripts/test-release.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build-dist.sh" "$here/dist"
version=$(cat "$here/build-dist/windows-i686/version.txt")
deb=$(ls "$here"/dist/zafimu_"$version"_*.deb)

echo "== lintian $(basename "$deb") (errors and warnings fail; informational tags are listed)"
lintian --info --display-info --pedantic --fail-on error,warning "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || { echo "FAIL: lintian" >&2; exit 1; }
echo "ok: lintian reports no error and no warning"

echo "== the Debian package on this machine"
bash "$here/tests/release/package_test.sh" "$deb"
echo "== the Windows download"
bash "$here/tests/release/windows_zip_test.sh" "$here/dist/zafimu-$version-windows.zip"
echo "== reproducible builds"
bash "$here/tests/release/reproducible_build.sh" "$here"
