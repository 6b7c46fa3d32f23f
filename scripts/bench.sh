#!/usr/bin/env bash
# Compares the built Varnel.exe with the plain baseline window: start-up,
# peak working set, close time and file size. Runs inside with-wine.sh,
# which has the display, the prefix and a warmed wineserver ready.
# VARNEL_BENCH_PAIRS raises (or, for a quick look, lowers) the pair count;
# any arguments go to the probe (--each prints every pair).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}

varnel=$build/Varnel.exe
baseline=$build/bench/varnel_baseline.exe
probe=$build/bench/varnel_probe.exe
for exe in "$varnel" "$baseline" "$probe"; do
  if [ ! -f "$exe" ]; then
    echo "bench: $exe is missing; build first" >&2
    exit 1
  fi
done

# Wine sees the Unix root as drive Z:.
windows_path() { local p="Z:$1"; printf '%s' "${p//\//\\}"; }

wine "$probe" "$(windows_path "$varnel")" "$(windows_path "$baseline")" --pairs "${VARNEL_BENCH_PAIRS:-15}" "$@"
