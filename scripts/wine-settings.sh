# shellcheck shell=bash
# Sourced: wine_settings BUILD_DIR exports Wine's settings from
# scripts/wine.env for that build folder. tests/wine_settings.cmake reads the
# file the same way for CTest.
wine_settings() {
  local line name value
  while IFS= read -r line || [ -n "$line" ]; do
    [[ $line =~ ^([A-Z_][A-Z0-9_]*)(\?)?=(.*)$ ]] || continue
    name=${BASH_REMATCH[1]} value=${BASH_REMATCH[3]}
    # shellcheck disable=SC2016 # the file's own placeholder, taken literally
    value=${value//'${build}'/$1}
    if [ -z "${BASH_REMATCH[2]}" ] || [ -z "${!name+set}" ]; then export "$name=$value"; fi
  done <"${VARNEL_WINE_SETTINGS:-$(dirname "${BASH_SOURCE[0]}")/wine.env}"
}
