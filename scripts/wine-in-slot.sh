#!/usr/bin/env bash
# CTest's emulator for the test programs (cmake/toolchain-mingw-i686.cmake):
# runs one under Wine in the slot that CTest's resource allocation gave the
# test (the slots: ARCHITECTURE.md, "How the tests run"). Test discovery
# gets no slot from CTest and runs in slot 0. Outside with-wine.sh there are
# no slots, and the environment is taken as it is.
set -euo pipefail

# Wine starts a Linux program too, hands it over and returns 0 at once,
# whatever the program finds: a test of one run through here could never fail.
if [ "$(head -c 2 -- "${1:-}" 2>/dev/null)" != MZ ]; then
  echo "wine-in-slot: '${1:-}' is not a Windows program; a test of a host program runs it without the emulator" >&2
  exit 2
fi

slot=0
if [ "${CTEST_RESOURCE_GROUP_COUNT:-0}" -gt 0 ]; then
  # One group of one slot: "id:s3,slots:1".
  allocation=${CTEST_RESOURCE_GROUP_0_WINE:-}
  id=${allocation#id:}
  id=${id%%,*}
  slot=${id#s}
  case $slot in
    '' | *[!0-9]*) echo "wine-in-slot: no wine slot in CTest's allocation '$allocation'" >&2; exit 2 ;;
  esac
fi

display_var=VARNEL_WINE_SLOT_${slot}_DISPLAY
prefix_var=VARNEL_WINE_SLOT_${slot}_PREFIX
if [ -n "${!display_var:-}" ]; then
  export DISPLAY=${!display_var} WINEPREFIX=${!prefix_var}
elif [ -n "${VARNEL_WINE_SLOT_SPEC:-}" ]; then
  echo "wine-in-slot: slot $slot is not among those scripts/with-wine.sh made" >&2
  exit 2
fi
if [ -z "${VARNEL_WINE_SLOT_SPEC:-}" ]; then exec wine "$@"; fi

# A test holds its slot for as long as it runs: a second one given the same
# slot fails at once, as the two would fail each other only now and then.
# The lock lies in the slot's prefix, so that two runs in one build folder,
# which share its prefixes, are caught too. It names its holder. The program
# does not inherit it: one it leaves behind does not hold the slot.
lock=$WINEPREFIX/.varnel-slot-lock
exec 9>>"$lock"
if ! flock -n 9; then
  echo "wine-in-slot: slot $slot ($DISPLAY, $WINEPREFIX) is held by another test ($(cat "$lock" 2>/dev/null)):" \
    "tests must never share a slot, so each slot in $VARNEL_WINE_SLOT_SPEC must be offered to one test at a time" >&2
  exit 2
fi
echo "pid $$, $*" >"$lock"
status=0
wine "$@" 9>&- || status=$?
exit "$status"
