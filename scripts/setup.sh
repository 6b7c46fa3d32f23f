#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Idempotent and non-interactive: a second run only checks and returns.
set -euo pipefail

packages=(
  cmake make ninja-build python3
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  googletest
  wine wine32
  xvfb xauth imagemagick x11-utils
  icoutils
  clang-tidy clang-format cppcheck
  clang lld
  python3-pyflakes
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo -n); fi

missing=()
for p in "${packages[@]}"; do
  # wine32 lives in the i386 architecture; dpkg-query needs the qualifier to see it.
  q=$p; [ "$p" = wine32 ] && q=wine32:i386
  status=$(dpkg-query -W -f='${Status}' "$q" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
to_install=()
for p in "${missing[@]}"; do
  [ "$p" = wine32 ] && p=wine32:i386
  to_install+=("$p")
done
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${to_install[@]}"
