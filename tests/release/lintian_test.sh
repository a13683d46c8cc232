#!/usr/bin/env bash
# lintian on the Debian package: errors and warnings fail; informational tags are listed.
# Usage: lintian_test.sh DEB
set -euo pipefail
source "$(dirname "$0")/../harness/harness.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
own_environment "$work"
lintian --info --display-info --pedantic "$1" 2>&1 |
  grep -v '^running with root privileges is not recommended!$' || true
status=0
lintian --fail-on error,warning "$1" >"$work/lintian.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "expected no lintian error or warning, saw status $status: $(cat "$work/lintian.log")"
pass "lintian reports no error and no warning"
