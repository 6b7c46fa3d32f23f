#!/usr/bin/env bash
# `make dist`: the zip for users, build/dist/Varnel-<version>-win32.zip, and
# beside it BUILDINFO and SHA256SUMS. BUILDINFO names the system and the
# package versions the build used (scripts/buildinfo.py); a rebuilder sets
# them up and gets the same zip. SHA256SUMS holds the checksums of the zip and
# of BUILDINFO as sha256sum writes them (check both with `sha256sum -c
# SHA256SUMS` in that folder).
# What the zip holds and how its bytes stay the same: scripts/dist.py.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "dist: $build is not configured; build first" >&2
  exit 1
fi
# The Python that drew the icon: the zip is packed by the same one and its
# zlib, so that BUILDINFO names one Python for both.
python=$(sed -n 's/^VARNEL_PYTHON:INTERNAL=//p' "$build/CMakeCache.txt")
if [ -z "$python" ]; then
  echo "dist: $build/CMakeCache.txt names no VARNEL_PYTHON; configure again" >&2
  exit 1
fi

exec "$python" -B "$root/scripts/dist.py" "$root" "$build"
