#!/usr/bin/env bash
# Lists what the built Varnel.exe imports, DLL by DLL, for the record; the
# test Imports.ImportsAreReviewed checks each import against the reviewed list
# in tests/resources/imports_test.cpp.
#   scripts/imports.sh [BUILD_DIR]    (default: $VARNEL_BUILD_DIR, else ./build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${VARNEL_BUILD_DIR:-$root/build}}
exe=$build/Varnel.exe
[ -f "$exe" ] || { echo "imports: no $exe (build it first)" >&2; exit 1; }
# objdump's import tables: a "DLL Name:" line, a header, then one line for
# each function (hint, name), ended by a blank line.
i686-w64-mingw32-objdump -p "$exe" | awk '
  /^\tDLL Name: / { dll = $3; n = 0; listing = 0; next }
  dll != "" && /^\tvma:/ { listing = 1; next }
  listing && NF == 0 { printf "%s (%d):\n%s", dll, n, names; dll = ""; names = ""; listing = 0; next }
  listing && NF >= 2 { names = names "  " $NF "\n"; n++ }'
