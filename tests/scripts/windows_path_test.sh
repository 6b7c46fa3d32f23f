#!/usr/bin/env bash
# The path that scripts/windows-path.sh hands a program under Wine for a host
# path: absolute, on drive Z:, with backslashes, whatever the path's form.
set -uo pipefail

. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/windows-path.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
real=$(pwd -P)
mkdir -p "$real/dir"
ln -s "$real/dir" "$real/link"

# name | host path | path under Wine
cases=(
  "absolute|/opt/a/b.exe|Z:\\opt\\a\\b.exe"
  "blanks kept|/opt/a b/c d.exe|Z:\\opt\\a b\\c d.exe"
  "dots and doubled slashes resolved|/opt/./a//b/../c.exe|Z:\\opt\\a\\c.exe"
  "relative, from the current folder|dir/x.exe|Z:${real//\//\\}\\dir\\x.exe"
  "a link followed to its file|$real/link/x.exe|Z:${real//\//\\}\\dir\\x.exe"
)
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r name path want <<<"$c"
  got=$(windows_path "$path")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name: $path gave $got, not $want"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "windows_path: ${#cases[@]} cases pass"
exit "$failed"
