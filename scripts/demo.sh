#!/usr/bin/env bash
# The demo, run inside scripts/with-wine.sh: Varnel placed as Tool.exe beside
# a target that shows what it received, started as a caller would start Tool,
# photographed, sent Enter, and the launched target photographed too.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}
demo=$build/demo
work=$demo/work

for f in "$build/Varnel.exe" "$demo/varnel_demo_target.exe" "$demo/varnel_demo_driver.exe"; do
  [ -f "$f" ] || { echo "demo: $f is missing; build first" >&2; exit 1; }
done

cp -f "$build/Varnel.exe" "$demo/Tool.exe"
cp -f "$demo/varnel_demo_target.exe" "$demo/Tool-Renamed.exe"
mkdir -p "$work"
rm -f "$demo/varnel.png" "$demo/launched.png"

driver() { wine "$demo/varnel_demo_driver.exe" "$@"; }

# X window of a top-level Wine window, found by its caption; nothing when
# there is none. awk reads to the end, so that xwininfo never writes into a
# closed pipe.
x_window_of() {
  xwininfo -root -tree | awk -v caption="\"$1\": (" 'index($0, caption) && id == "" { id = $1 } END { print id }'
}

# Photographs one window, or the whole screen when the window is not found.
# Under `set -e` a failed lookup would end the script here, so it counts as
# not found.
snapshot() {
  local caption=$1 file=$2 id
  id=$(x_window_of "$caption") || id=
  if [ -z "$id" ] || ! import -window "$id" "$file" 2>/dev/null; then
    import -window root "$file"
  fi
}

# A caller starting Tool from its own folder: quoted full path, then the parameters.
cd "$work"
tool=$(winepath -w "$demo/Tool.exe")
driver start "$tool" "/open a.txt"
driver wait Tf_Varnel
sleep 1  # let the window finish painting before the picture
snapshot Varnel "$demo/varnel.png"

driver enter Tf_Varnel
driver wait TVarnelDemoTarget
sleep 1
snapshot "Varnel demo target" "$demo/launched.png"

driver close TVarnelDemoTarget || true
driver close Tf_Varnel || true

echo "$demo/varnel.png"
echo "$demo/launched.png"
