#!/usr/bin/env bash
# Counts the requests that each program's main thread sends the Wine server
# over one start, from the process's first request to well after its window
# is idle (nothing is asked while it waits for input). Under Wine nearly every
# call that reaches the window system is such a request, so the count follows
# the start-up's cost without the noise of the machine's load: a program that
# asks more waits more where other processes compete for the CPUs.
# Runs inside with-wine.sh (slot 0's prefix and display), after the probe:
#   scripts/server-requests.sh <program.exe> <floor.exe> [<floor.exe> ...]
# Each program is started as Tool.exe with a Tool-Renamed.exe beside it, with
# "/open a.txt" after its name, as the probe starts it, and once more with a
# long run of letters (VARNEL_REQUESTS_LETTERS, 32,000 unless set).
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: server-requests.sh <program.exe> <floor.exe>..." >&2; exit 2; }
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}
work=$build/bench/server-requests
rm -rf "$work"
mkdir -p "$work/app"
cp "$2" "$work/app/Tool-Renamed.exe"
log=$work/server.log

# The server traces requests only when started so; slot 0's own server stops
# for it, and the next Wine command starts a plain one again.
wineserver -k 2>/dev/null || true
wineserver -f -p -d1 2>"$log" &
server=$!
trap 'wineserver -k 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

# One start, long enough for the window to be idle under any load this
# machine sees; returns the main thread's requests, one name a line.
requests_of_one_start() {
  cp "$1" "$work/app/Tool.exe"
  shift
  local before after thread
  before=$(wc -l <"$log")
  (cd "$work/app" && timeout 5 wine Tool.exe "$@" >/dev/null 2>&1) || true
  after=$(wc -l <"$log")
  sed -n "$((before + 1)),${after}p" "$log" >"$work/start.log"
  # The main thread registers user32's first class while it loads.
  thread=$(grep -m1 -E '^[0-9a-f]{4}: create_class\(' "$work/start.log" | cut -c1-4)
  [ -n "$thread" ] || { echo "server-requests: no start of $1 found in the server's trace" >&2; exit 1; }
  grep -E "^$thread: [a-z_]+\(" "$work/start.log" | grep -vE '\) = ' | sed -E 's/^[0-9a-f]+: ([a-z_]+)\(.*/\1/'
}

letters=$(printf '%*s' "${VARNEL_REQUESTS_LETTERS:-32000}" '' | tr ' ' a)
requests_of_one_start "$1" /open a.txt >/dev/null  # warms the server and the file cache
echo "Requests to the Wine server from the main thread over one start (the same on every run of the same build):"
printf '  %-20s %12s %12s\n' program "/open a.txt" "${#letters} letters"
usual=() long=()
for exe in "$@"; do
  usual+=("$(requests_of_one_start "$exe" /open a.txt | wc -l)")
  long+=("$(requests_of_one_start "$exe" "$letters" | wc -l)")
  printf '  %-20s %12d %12d\n' "$(basename "$exe" .exe)" "${usual[-1]}" "${long[-1]}"
done
for ((i = 1; i < $#; i++)); do
  floor=$(basename "${@:i+1:1}" .exe)
  awk -v a="${usual[0]}" -v b="${usual[i]}" -v c="${long[0]}" -v d="${long[i]}" -v n="$(basename "$1" .exe) / $floor" \
    'BEGIN { printf "  %-33s %12.3f %12.3f\n", n, a / b, c / d }'
done
