# Shared by play.sh and test.sh: configure and build one CMake tree.
# oxu_build <dir> <target...> -- <cmake options...>
oxu_jobs() { nproc 2>/dev/null || echo 2; }
oxu_build() {
  local dir=$1; shift
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  cmake -S "$OXU_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  local t=()
  for x in "${targets[@]}"; do t+=(--target "$x"); done
  cmake --build "$dir" -j "$(oxu_jobs)" "${t[@]}"
}
