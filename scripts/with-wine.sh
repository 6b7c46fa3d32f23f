#!/usr/bin/env bash
# Runs a command with Wine ready, in one or more slots: what a slot is, and
# how CTest hands them to the tests, ARCHITECTURE.md says ("How the tests
# run"). Everything it started is stopped when it returns, also on failure
# or Ctrl-C. A CTest run gets one slot per core (at most 8), any other
# command one; VARNEL_WINE_SLOTS sets the number; with DISPLAY set there is
# one, as there is only the one display. The build folder, which holds the
# prefixes, is VARNEL_BUILD_DIR, else build/.
#   scripts/with-wine.sh [--meanwhile 'BUILD COMMAND'] COMMAND [ARGUMENTS...]
# --meanwhile runs the build command (by bash -c) while the displays and the
# prefixes are made, which need nothing from the build, and COMMAND only once
# all of them are ready; if the build fails, so does the run, with its status.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
meanwhile=
if [ "${1:-}" = --meanwhile ]; then meanwhile=${2:?with-wine: --meanwhile needs a command}; shift 2; fi
is_ctest=false
case $(basename -- "${1:-}") in ctest) is_ctest=true ;; esac
build=${VARNEL_BUILD_DIR:-$root/build}

# Wine's settings: scripts/wine.env.
# shellcheck source=wine-settings.sh
source "$root/scripts/wine-settings.sh"
wine_settings "$build"

cores=$(nproc 2>/dev/null || echo 1)
if [ -n "${VARNEL_WINE_SLOTS:-}" ]; then
  slots=$VARNEL_WINE_SLOTS
elif [ -n "${DISPLAY:-}" ] || ! $is_ctest; then
  slots=1
else
  # Eight slots run all the tests under Wine in a few seconds, well within
  # the time the lint test takes beside them; more are no faster, and each
  # prefix takes 600 MB of disk.
  slots=$((cores < 8 ? cores : 8))
fi
case $slots in '' | *[!0-9]* | 0) echo "with-wine: VARNEL_WINE_SLOTS must be a positive number" >&2; exit 2 ;; esac

# Slot 0 is the prefix that everything else uses; the others lie beside it.
prefix_of() { if [ "$1" -eq 0 ]; then echo "$WINEPREFIX"; else echo "$WINEPREFIX-$1"; fi; }

state=$(mktemp -d)
xvfb_pids=()
build_pid=
cleanup() {
  local i p stopping=()
  # A build still running when the run is cut short ends first.
  if [ -n "$build_pid" ]; then kill -- "-$build_pid" >/dev/null 2>&1 || true; wait "$build_pid" 2>/dev/null || true; fi
  # Each server and the processes of its prefix are gone when this returns,
  # those of a prefix still being made too.
  for ((i = 0; i < slots; i++)); do
    for p in "$(prefix_of "$i")" "$(prefix_of "$i").new"; do
      [ -d "$p" ] || continue
      { WINEPREFIX=$p wineserver -k; WINEPREFIX=$p wineserver -w; } >/dev/null 2>&1 &
      stopping+=($!)
    done
  done
  for p in "${stopping[@]}"; do wait "$p" 2>/dev/null || true; done
  # A prefix whose making was cut short is never used.
  for ((i = 0; i < slots; i++)); do rm -rf "$(prefix_of "$i").new"; done
  for p in "${xvfb_pids[@]}"; do kill "$p" >/dev/null 2>&1 || true; done
  for p in "${xvfb_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$state"
}
trap cleanup EXIT
# Ctrl-C or a kill: end through the EXIT trap, with the usual status.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The build, in a session of its own, so that a run cut short can end all of
# its processes (a process group in this session would be stopped on its
# first output to a terminal set to `tostop`); its output goes where this
# script's goes.
if [ -n "$meanwhile" ]; then
  setsid bash -c "$meanwhile" &
  build_pid=$!
fi

# The displays, started together; each Xvfb names its number once it listens.
for ((i = 0; i < slots; i++)); do
  if [ -n "${DISPLAY:-}" ]; then
    echo "$DISPLAY" >"$state/display-$i"
    continue
  fi
  mkfifo "$state/fifo-$i"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state/fifo-$i" >/dev/null 2>&1 &
  xvfb_pids+=($!)
done
for ((i = 0; i < slots; i++)); do
  if [ -p "$state/fifo-$i" ]; then
    read -r number <"$state/fifo-$i" || { echo "with-wine: Xvfb did not start" >&2; exit 1; }
    echo ":$number" >"$state/display-$i"
  fi
done
display_of() { cat "$state/display-$1"; }

# The prefixes that are missing. Each is made under another name and renamed
# when complete, so a run cut short leaves none half made. When the first is
# missing too, wineboot makes it alone and the others are copies of it, taken
# before anything has run in it: a prefix names no path of its own (drive C:
# is a relative link, Z: the root), and a copy takes a second and little of a
# core, where wineboot takes fifteen and, once for each slot, most of a core
# that the build beside it needs. A copy leaves out the file `wineserver`,
# which Wine fills with a random name the first time it starts in a prefix,
# so that each copy gets a name of its own at its first start, as a prefix
# that wineboot made has; what the copies then share with the first are the
# machine's and the video card's GUIDs in the registry. Missing prefixes
# beside an existing first, which tests may have left values in, are made by
# wineboot, side by side: it waits mostly, so all of them take as long as one.
make_prefix() { # SLOT: wineboot makes the slot's prefix under its new name.
  local p
  p=$(prefix_of "$1")
  echo "with-wine: creating the Wine prefix $p (once)"
  rm -rf "$p.new"
  mkdir -p "$p.new"
  # shellcheck disable=SC2030 # the slot's prefix and display for this subshell alone
  (
    export WINEPREFIX=$p.new DISPLAY
    DISPLAY=$(display_of "$1")
    wineboot -i >/dev/null 2>&1
    wineserver -w
  ) || { echo "with-wine: could not create $p" >&2; return 1; }
}
first=$(prefix_of 0)
copied=()
if [ ! -f "$first/system.reg" ]; then
  make_prefix 0
  for ((i = 1; i < slots; i++)); do
    p=$(prefix_of "$i")
    [ -f "$p/system.reg" ] && continue
    echo "with-wine: creating the Wine prefix $p as a copy of the first (once)"
    rm -rf "$p" "$p.new"
    cp -a "$first.new" "$p.new" &
    copied+=("$!:$p")
  done
  for entry in "${copied[@]}"; do
    wait "${entry%%:*}" || { echo "with-wine: could not copy the first prefix to ${entry#*:}" >&2; exit 1; }
    rm -f "${entry#*:}.new/wineserver"
  done
  for entry in "${copied[@]}"; do mv "${entry#*:}.new" "${entry#*:}"; done
  mv "$first.new" "$first"
fi
made=()
for ((i = 1; i < slots; i++)); do
  p=$(prefix_of "$i")
  [ -f "$p/system.reg" ] && continue
  make_prefix "$i" &
  made+=("$!:$p")
done
for entry in "${made[@]}"; do
  wait "${entry%%:*}" || exit 1
  mv "${entry#*:}.new" "${entry#*:}"
done

# A persistent server for each prefix, warmed up once with its output thrown
# away: otherwise Wine's helper processes hold each test's output pipe until
# the server idles out, and CTest waits seconds per test, or hangs.
# The warm-up run also makes Wine's windows unmanaged. Under Xvfb there is no
# window manager, and for a managed window Wine waits 2 s for one to confirm
# every hide, so each program that closes a window would take 2 s longer.
warm=()
for ((i = 0; i < slots; i++)); do
  # shellcheck disable=SC2031 # each slot's own, set again here for this subshell alone
  (
    export WINEPREFIX DISPLAY
    WINEPREFIX=$(prefix_of "$i")
    DISPLAY=$(display_of "$i")
    wineserver -p
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    # A process that crashes (the checked build's traps among them) ends at
    # once, with Wine's backtrace on its output: the crash dialog would hold
    # it open until the test's timeout, with no one to close it.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
  ) &
  warm+=($!)
done
# A slot whose server did not start ends the run, saying so: without a word,
# the EXIT trap would end the build beside it as if it had been interrupted.
for p in "${warm[@]}"; do wait "$p" || { echo "with-wine: a slot's wineserver did not start" >&2; exit 1; }; done

# The build, waited for once the slots are ready.
if [ -n "$build_pid" ]; then
  build_status=0
  wait "$build_pid" || build_status=$?
  build_pid=
  [ "$build_status" -eq 0 ] || exit "$build_status"
fi

# What scripts/wine-in-slot.sh and CTest's resource allocation read.
ids=()
for ((i = 0; i < slots; i++)); do
  export "VARNEL_WINE_SLOT_${i}_DISPLAY=$(display_of "$i")" "VARNEL_WINE_SLOT_${i}_PREFIX=$(prefix_of "$i")"
  ids+=("{\"id\": \"s$i\", \"slots\": 1}")
done
# Beside the slots, the cores for the tests that compute on the host (lint):
# one each.
(IFS=,; echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"wine\": [${ids[*]}]," \
  "\"cpu\": [{\"id\": \"cores\", \"slots\": $cores}]}]}") >"$state/slots.json"
export VARNEL_WINE_SLOT_SPEC=$state/slots.json
# The command itself runs in slot 0.
DISPLAY=$(display_of 0)
export DISPLAY
# As many tests at a time as there are cores and slots, unless the caller
# chose: the host's computing tests take a core each, and the tests under
# Wine, which mostly wait for windows, run beside them in their slots.
if $is_ctest; then export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$((cores + slots))}; fi

# Not exec: the EXIT trap must run once the command has ended.
"$@"
