#!/usr/bin/env bash
# CTest's emulator for the test programs (cmake/toolchain-mingw-i686.cmake):
# runs one under Wine in the slot that CTest's resource allocation gave the
# test, with that slot's display and prefix, whose wineserver
# scripts/with-wine.sh keeps running. Test discovery gets no slot from CTest
# and runs in slot 0, before any test starts. Outside with-wine.sh there are
# no slots, and the environment is taken as it is.
set -euo pipefail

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
exec wine "$@"
