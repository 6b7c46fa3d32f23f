#!/usr/bin/env bash
# Which display and prefix scripts/wine-in-slot.sh gives a test program, for
# what CTest's resource allocation and scripts/with-wine.sh hand it; that it
# holds the slot while the program runs, and refuses a slot another test
# holds and a program that Wine would not run as a Windows one. A stand-in
# `wine` on the PATH prints what it was started with, and whether the slot's
# lock is held meanwhile.
set -uo pipefail

launcher=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/wine-in-slot.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
cat >"$tmp/bin/wine" <<'STAND_IN'
#!/usr/bin/env bash
printf '%s|%s' "$DISPLAY" "$WINEPREFIX"
printf '|%s' "$@"
if [ -e "$WINEPREFIX/.varnel-slot-lock" ]; then
  if flock -n "$WINEPREFIX/.varnel-slot-lock" true; then printf '|free'; else printf '|held'; fi
fi
STAND_IN
chmod +x "$tmp/bin/wine"
printf 'MZ\x90\0' >"$tmp/a b.exe"
printf '#!/bin/sh\n' >"$tmp/script.sh"
exe="$tmp/a b.exe"

# Four slots, as with-wine.sh exports them; slot 2 is held by another test.
slots=(VARNEL_WINE_SLOT_SPEC=/run/slots.json)
for i in 0 1 2 3; do
  mkdir "$tmp/p$i"
  slots+=("VARNEL_WINE_SLOT_${i}_DISPLAY=:1$i" "VARNEL_WINE_SLOT_${i}_PREFIX=$tmp/p$i")
done
exec 8>>"$tmp/p2/.varnel-slot-lock"
flock 8
echo "pid 1, other.exe" >"$tmp/p2/.varnel-slot-lock"
given() { echo CTEST_RESOURCE_GROUP_COUNT=1 CTEST_RESOURCE_GROUP_0=wine "CTEST_RESOURCE_GROUP_0_WINE=$1"; }

# name | environment beyond DISPLAY=:99 WINEPREFIX=/own | program | exit status | output, or for a
# failure a part of the message
cases=(
  "the test's slot, held while it runs|${slots[*]} $(given id:s3,slots:1)|$exe|0|:13|$tmp/p3|$exe|--x|held"
  "the same slot again once the first test has ended|${slots[*]} $(given id:s3,slots:1)|$exe|0|:13|$tmp/p3|$exe|--x|held"
  "discovery, which CTest gives no slot, in slot 0|${slots[*]}|$exe|0|:10|$tmp/p0|$exe|--x|held"
  "outside with-wine.sh, the environment as it is|$(given id:s0,slots:1)|$exe|0|:99|/own|$exe|--x"
  "a slot that another test holds|${slots[*]} $(given id:s2,slots:1)|$exe|2|slot 2 (:12, $tmp/p2) is held by another test (pid 1, other.exe)"
  "a slot with-wine.sh did not make|${slots[*]} $(given id:s7,slots:1)|$exe|2|slot 7 is not among"
  "an allocation without a wine slot|${slots[*]} CTEST_RESOURCE_GROUP_COUNT=1|$exe|2|no wine slot"
  "a Linux program, which Wine would pass as whatever it found|${slots[*]} $(given id:s1,slots:1)|$tmp/script.sh|2|is not a Windows program"
  "no program at all|${slots[*]} $(given id:s1,slots:1)||2|is not a Windows program"
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name environment program status expected <<<"$row"
  read -ra assignments <<<"$environment"
  output=$(env -i PATH="$tmp/bin:/usr/bin:/bin" DISPLAY=:99 WINEPREFIX=/own "${assignments[@]}" \
    bash "$launcher" "$program" --x 2>"$tmp/err")
  got=$?
  if [ "$got" != "$status" ] || { [ "$status" = 0 ] && [ "$output" != "$expected" ]; } ||
     { [ "$status" != 0 ] && ! grep -qF -- "$expected" "$tmp/err"; }; then
    echo "FAILED: $name: exit $got, '$output', '$(cat "$tmp/err")'; expected exit $status, '$expected'"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "wine-in-slot: ${#cases[@]} cases passed"
exit "$failed"
