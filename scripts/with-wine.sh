#!/usr/bin/env bash
# Runs a command with Wine ready: a private 32-bit prefix inside the build
# folder, a display (its own Xvfb when DISPLAY is unset), and a persistent,
# warmed-up wineserver. Everything it started is stopped when it returns.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}

export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here needs them, and asking for them would prompt.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes its user locale from these; case-insensitive comparisons depend on it.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" >/dev/null 2>&1 || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r display_number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$display_number"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "with-wine: creating the Wine prefix $WINEPREFIX (once)"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

# A persistent server, warmed up once with its output thrown away: otherwise
# Wine's helper processes hold each test's output pipe until the server idles
# out, and CTest waits seconds per test, or hangs.
wineserver -p
# The warm-up run also makes Wine's windows unmanaged. Under Xvfb there is no
# window manager, and for a managed window Wine waits 2 s for one to confirm
# every hide, so each program that closes a window would take 2 s longer.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
# A process that crashes (the checked build's traps among them) ends at once,
# with Wine's backtrace on its output: the crash dialog would hold it open
# until the test's timeout, with no one to close it.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true

"$@"
