#!/usr/bin/env bash
# Which display and prefix scripts/wine-in-slot.sh gives a test program, for
# what CTest's resource allocation and scripts/with-wine.sh hand it. A stand-in
# `wine` on the PATH prints what it was started with.
set -uo pipefail

launcher=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/wine-in-slot.sh
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
cat >"$bin/wine" <<'STAND_IN'
#!/usr/bin/env bash
printf '%s|%s' "$DISPLAY" "$WINEPREFIX"
printf '|%s' "$@"
STAND_IN
chmod +x "$bin/wine"

# Four slots, as with-wine.sh exports them.
slots=(VARNEL_WINE_SLOT_SPEC=/run/slots.json)
for i in 0 1 2 3; do slots+=("VARNEL_WINE_SLOT_${i}_DISPLAY=:1$i" "VARNEL_WINE_SLOT_${i}_PREFIX=/p/$i"); done
given() { echo CTEST_RESOURCE_GROUP_COUNT=1 CTEST_RESOURCE_GROUP_0=wine "CTEST_RESOURCE_GROUP_0_WINE=$1"; }

# name | environment beyond DISPLAY=:99 WINEPREFIX=/own | exit status | output
cases=(
  "the test's slot|${slots[*]} $(given id:s3,slots:1)|0|:13|/p/3|a b.exe|--x"
  "discovery, which CTest gives no slot, in slot 0|${slots[*]}|0|:10|/p/0|a b.exe|--x"
  "outside with-wine.sh, the environment as it is|$(given id:s0,slots:1)|0|:99|/own|a b.exe|--x"
  "a slot with-wine.sh did not make|${slots[*]} $(given id:s7,slots:1)|2|"
  "an allocation without a wine slot|${slots[*]} CTEST_RESOURCE_GROUP_COUNT=1|2|"
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name environment status expected <<<"$row"
  read -ra assignments <<<"$environment"
  output=$(env -i PATH="$bin:/usr/bin:/bin" DISPLAY=:99 WINEPREFIX=/own "${assignments[@]}" \
    bash "$launcher" "a b.exe" --x 2>/dev/null)
  got=$?
  if [ "$got" != "$status" ] || { [ "$status" = 0 ] && [ "$output" != "$expected" ]; }; then
    echo "FAILED: $name: exit $got, '$output'; expected exit $status, '$expected'"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "wine-in-slot: ${#cases[@]} cases passed"
exit "$failed"
