#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Idempotent and non-interactive: a second run only checks and returns.
set -euo pipefail

# Those that build the exe and the zip are in scripts/build-packages, which
# BUILDINFO names too, read as scripts/buildinfo.py reads it (a name a line,
# blanks around it dropped, # for a comment); then the tests', the tools'
# and lint's. A list that cannot be read ends the run here.
packages=()
while read -r p || [ -n "$p" ]; do
  case $p in '' | '#'*) ;; *) packages+=("$p") ;; esac
done <"$(dirname "${BASH_SOURCE[0]}")/build-packages"
packages+=(
  googletest
  wine wine32
  xvfb xauth imagemagick x11-utils
  icoutils
  clang-tidy clang-format cppcheck shellcheck git
  clang lld
  python3-pyflakes
  # diffoscope explains a difference that make repro-check finds; without its
  # long list of recommended tools, it reads the exe as bytes, and the zip
  # through these.
  diffoscope-minimal unzip zip xxd
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo -n); fi

missing=()
for p in "${packages[@]}"; do
  # wine32 lives in the i386 architecture; dpkg-query needs the qualifier to see it.
  q=$p; [ "$p" = wine32 ] && q=wine32:i386
  # Installed, whether held at its version or not.
  status=$(dpkg-query -W -f='${db:Status-Status}' "$q" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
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
