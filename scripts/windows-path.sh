# Sourced by the scripts that hand Wine a file by its path.
# windows_path PATH: PATH as a program under Wine sees it. Wine maps the
# host's root directory to drive Z:, so an absolute host path with
# backslashes for its slashes names the same file there.
windows_path() {
  local p
  p=$(realpath -m -- "$1")
  printf 'Z:%s' "${p//\//\\}"
}
