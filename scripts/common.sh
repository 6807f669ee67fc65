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

# Succeeds when DISPLAY names a display that answers (without xdotool, when DISPLAY is set): the
# program ends with code 1 on one that does not, so the callers play on a virtual display then.
oxu_display_answers() {
  [ -n "${DISPLAY:-}" ] || return 1
  command -v xdotool > /dev/null 2>&1 || return 0
  xdotool getdisplaygeometry > /dev/null 2>&1
}

# The town chain after the generator. The lidar scenes read town clouds that only the program's own
# tool makes, with a GL context (OXU_TOOL=PrepareTownClouds: the crop's quarter, both occlusion bakes
# and their quantized forms). It runs when one of its products is missing or older than one of its
# inputs (the generator's two town clouds), or when the program's own readers cannot read one of them
# (OXU_TOOL=CheckTownClouds: a cut file, a box that is not finite); otherwise the helper says that the
# clouds are up to date. The program runs on a virtual display where there is none, with none of the
# caller's OXU_* settings (a scene to play, captures, a headset, keys would change what it runs).
# oxu_town_clouds <runtime-root> [program]   (the program is <runtime-root>/bin/oxu unless given)
oxu_town_cloud_inputs=(newresources/smalltown.ascb c/temp/smalltown.ascb)
oxu_town_cloud_products=(newresources/smalltown2.ascb newresources/2.ascbbcomp newresources/smalltown2.ascbbcomp)
# Succeeds when the chain has to run in <runtime-root> by the files' times.
oxu_town_clouds_stale() {
  local root=$1 product input
  for product in "${oxu_town_cloud_products[@]}"; do
    [ -f "$root/$product" ] || return 0
    for input in "${oxu_town_cloud_inputs[@]}"; do
      [ "$root/$input" -nt "$root/$product" ] && return 0
    done
  done
  return 1
}
# Runs one town tool of <program> in <root>/bin: oxu_town_tool <root> <program> <tool>
oxu_town_tool() {
  local root=$1 program=$2 tool=$3 display=() unset=() name
  oxu_display_answers || display=(xvfb-run -a -s '-screen 0 1920x1080x24')
  for name in $(compgen -e); do
    [[ $name == OXU_* ]] && unset+=(-u "$name")
  done
  (cd "$root/bin" && env "${unset[@]}" OXU_TOOL="$tool" OXU_AUTORUN=320x180 OXU_WINDOWS=headless \
    SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "${display[@]}" "$program")
}
oxu_town_clouds() {
  local root=$1 program=${2:-$1/bin/oxu} check
  program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
  if ! oxu_town_clouds_stale "$root"; then
    if check=$(oxu_town_tool "$root" "$program" CheckTownClouds 2>&1); then
      echo "Town clouds: up to date in $root"
      return 0
    fi
    grep -E '^(Point cloud|Town clouds): ' <<< "$check" || true
    echo "Town clouds: a product in $root cannot be read; making them again"
  fi
  echo "Town clouds: making them in $root (OXU_TOOL=PrepareTownClouds; about a minute on eight cores)"
  oxu_town_tool "$root" "$program" PrepareTownClouds
}
