#!/usr/bin/env bash
# Installs every package the build and the tests need on a fresh Debian 12 machine.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive

native_packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev valgrind
  clang clang-format libclang-rt-14-dev
  libpng-dev libgif-dev libx11-dev libxext-dev libxinerama-dev
  libjpeg-dev libexif-dev zlib1g-dev
)
windows_packages=(
  mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
  wine wine32 wine64 libwine libwine:i386
)
desktop_packages=(
  xvfb xserver-xephyr x11-utils x11-xserver-utils xdotool imagemagick
  xscreensaver locales fonts-ipafont-gothic procps xrestop
)
# The Debian package and the Windows download: building, checking and testing them.
packaging_packages=(
  debhelper dpkg-dev lintian zip unzip python3 python3-pytest
  dbus-daemon at-spi2-core python3-pyatspi
)
# The browser page: Emscripten builds its module, esbuild bundles its script, and its tests drive
# Debian's chromium through playwright-core; npm installs esbuild, playwright-core and the script's
# linter and formatter, as package-lock.json pins them, into the build tree.
web_packages=(emscripten chromium nodejs)

wanted=("${native_packages[@]}" "${windows_packages[@]}" "${desktop_packages[@]}"
  "${packaging_packages[@]}" "${web_packages[@]}")

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_update=1
fi

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done

if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
elif [ "${need_update:-0}" = 1 ]; then
  $SUDO apt-get update -q
fi

# Node from Debian comes without npm; a Node that brings its own npm is left as it is.
if ! command -v npm >/dev/null; then
  $SUDO apt-get install -y -q --no-install-recommends npm
fi

# Wine's process code page is 932 only when a Japanese locale exists.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf8$'; then
  $SUDO sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
