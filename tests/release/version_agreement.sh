#!/usr/bin/env bash
# The version set in CMakeLists.txt is the one that the programs print, the manual pages carry and
# the hand-written Debian changelog and CHANGELOG.md start with.
# Usage: version_agreement.sh VERSION SOURCE_DIR BUILD_DIR ZAFIMU ZAFIMU_RENDER
set -u
source "$(dirname "$0")/../harness/harness.sh"
version=$1 source_dir=$2 build_dir=$3 zafimu=$4 render=$5
expect() { # what got wanted
    if [ "$2" = "$3" ]; then
        pass "$1 is '$2'"
    else
        check_failed "$1 is '$2', not '$3'"
    fi
}
expect "zafimu -version" "$("$zafimu" -version)" "zafimu $version"
expect "zafimu --version" "$("$zafimu" --version)" "zafimu $version"
expect "zafimu-render --version" "$("$render" --version)" "zafimu-render $version"
for page in x11/zafimu.6 render/zafimu-render.1; do
    expect "the source named in $page" \
        "$(sed -n 's/^\.TH [^ ]* [0-9] "[^"]*" "\([^"]*\)".*/\1/p' "$build_dir/$page")" "zafimu $version"
done
expect "the newest debian/changelog entry" \
    "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -SVersion)" "$version"
expect "the first heading of CHANGELOG.md" \
    "$(grep -m1 '^## ' "$source_dir/CHANGELOG.md" | cut -c4-)" "$version"
finish_checks version
