#!/usr/bin/env bash
# Wine's settings as scripts/wine-settings.sh (for the scripts) and
# tests/wine_settings.cmake (for CTest) read them from one file: the same
# environment from each, for a small file of their own and for
# scripts/wine.env itself.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/sample.env" <<'SAMPLE'
# a comment, then a blank line

FORCED=win32
KEPT?=-all
UNSET_KEPT?=${build}/prefix
WITH_EQUALS=mscoree,mshtml=
  INDENTED=not a setting
lower=not a setting
SAMPLE

# Each reader's view of the variables named in the file, in an environment
# that has KEPT and FORCED already.
by_script() {
  # shellcheck disable=SC2016 # expanded by the inner bash, which is given the tree as $0
  env -i PATH=/usr/bin:/bin KEPT=mine FORCED=mine VARNEL_WINE_SETTINGS="$1" \
    bash -c 'source "$0/scripts/wine-settings.sh" && wine_settings "/b d" && env' "$here"
}
by_cmake() {
  env -i PATH=/usr/bin:/bin KEPT=mine FORCED=mine \
    cmake -DSETTINGS="$1" "-DBUILD=/b d" -DPRINT=ON -P "$here/tests/wine_settings.cmake"
}
named() { grep -E '^(FORCED|KEPT|UNSET_KEPT|WITH_EQUALS|INDENTED|lower|WINE[A-Z]*|LANG|LC_ALL)=' | sort; }

expected='FORCED=win32
KEPT=mine
UNSET_KEPT=/b d/prefix
WITH_EQUALS=mscoree,mshtml='
failed=0
for reader in by_script by_cmake; do
  got=$($reader "$tmp/sample.env" | named)
  if [ "$got" != "$expected" ]; then
    printf 'FAILED: %s read the sample as\n%s\nexpected\n%s\n' "$reader" "$got" "$expected"
    failed=1
  fi
done
script=$(by_script "$here/scripts/wine.env" | named)
cmake=$(by_cmake "$here/scripts/wine.env" | named)
if [ "$script" != "$cmake" ] || ! grep -q '^WINEPREFIX=/b d/wineprefix$' <<<"$script"; then
  printf 'FAILED: scripts/wine.env read by the script as\n%s\nand by CMake as\n%s\n' "$script" "$cmake"
  failed=1
fi
[ "$failed" = 0 ] && echo "wine settings: both readers agree, on a sample and on scripts/wine.env"
exit "$failed"
