# Parallel jobs of one stage: one per core, and no more than fit, each at the stage's peak resident
# memory, in what the machine has available now (MemAvailable) less a reserve for its other work (a
# quarter of it, at least 2 GB); at least one.
# oxu_jobs <peak MB of one process of the stage>
# The figures come from nproc and /proc/meminfo unless oxu_cores and oxu_meminfo (a file in the form
# of /proc/meminfo) are set; where MemAvailable is missing, one job.
oxu_jobs() {
  local peak=$1 cores usable jobs
  cores=$(oxu_cores_now)
  usable=$(oxu_usable_mb)
  jobs=$((usable / peak))
  [ "$jobs" -gt "$cores" ] && jobs=$cores
  [ "$jobs" -lt 1 ] && jobs=1
  echo "$jobs"
}
# The cores, and the MB that the rule above leaves to a stage (none where MemAvailable is missing).
oxu_cores_now() {
  echo "${oxu_cores:-$(nproc 2>/dev/null || echo 2)}"
}
oxu_usable_mb() {
  local available reserve
  available=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' "${oxu_meminfo:-/proc/meminfo}" 2>/dev/null)
  available=${available:-0}
  reserve=$((available / 4 > 2048 ? available / 4 : 2048))
  echo $((available > reserve ? available - reserve : 0))
}

# A stage whose tests each ask CTest for the cores and the memory they hold (RESOURCE_GROUPS
# "cores:<n>,mem:<MB>", tests/e2e/CMakeLists.txt) is handed the machine by a resource file: the cores
# and the MB of the rule above, so that tests run side by side as far as both go; but never fewer
# than the most that one test asks for (<least cores>, <least MB>), so that such a test still runs
# where the machine has less, alone (as oxu_jobs gives one job at least).
# oxu_resource_file <file> <least cores> <least MB>
oxu_resource_file() {
  local file=$1 cores mb
  cores=$(oxu_cores_now)
  mb=$(oxu_usable_mb)
  [ "$cores" -lt "$2" ] && cores=$2
  [ "$mb" -lt "$3" ] && mb=$3
  printf '{"version": {"major": 1, "minor": 0},\n "local": [{"cores": [{"id": "0", "slots": %s}], "mem": [{"id": "0", "slots": %s}]}]}\n' \
    "$cores" "$mb" > "$file"
}

# The peak resident memory of one process of each stage, in MB, with about a tenth more for the
# stages' growth. Measured on the 15-core machine of 24 GB (Mesa llvmpipe), sampling every 0.1 s the
# VmHWM in /proc of every compile and link job, and every 0.2 s the summed VmRSS of each test with all
# its children (programs it starts, shells, the tools they run):
# - builds: the largest job of each tree, a compile (GCC's cc1plus, clang for the fuzzers); no link
#   took more (the largest, the ASan link of prototypes_tests, 261 MB):
#   ASan 547 MB (tests/tools/Part_KinectRecorder_test.cpp at -O2; at -O0, as the test sources now
#   compile, 446 MB), ThreadSanitizer 392 MB (the engine's sources), fuzz 198 MB (FuzzSeeds.cpp),
#   release 385 MB (platform/ImageWindows.cpp);
oxu_asan_build_mb=600
oxu_tsan_build_mb=450
oxu_fuzz_build_mb=250
oxu_release_build_mb=450
# - the ASan tests: the largest shard prototypes_tests/1 with 2.98 GB, then scenes_tests/1 2.60 GB,
#   prototypes_tests/0 2.45 GB, tools_tests/0 2.42 GB (its children with it), scenes_tests/2 2.37 GB;
#   10 of the 45 shards over 2 GB, more than half under 1.5 GB;
oxu_asan_test_mb=3300
# - the ThreadSanitizer tests: 184 MB a shard;
oxu_tsan_test_mb=250
# - the fuzzers: each is held to -rss_limit_mb=2048 (tests/fuzz/CMakeLists.txt), which a target
#   reaches only on an input that fails it; in their 20 s the largest took 646 MB (fuzz_stroke_polygons
#   with its symbolizer);
oxu_fuzz_test_mb=2048
# - the end-to-end tests, each with all it starts, which ask for their own figures beside them in
#   tests/e2e/CMakeLists.txt (measured as above, every 0.5 s, the stage on eight cores): the
#   largest, the headset's backdrops (two runs at once) 3.48 GB and a headset run of the scene table
#   (the lidar tree) 3.39 GB; the show's cases 2.1 to 2.4 GB, the start-up tests 0.4 GB. The most one
#   test asks for, and so the least memory the stage's resource file offers (oxu_resource_file):
oxu_e2e_run_mb=3800

# Shared by play.sh and test.sh: configure and build one CMake tree, as many compile and link jobs
# at a time as oxu_jobs gives for a job of the tree's peak.
# oxu_build <dir> <peak MB of one job> <target...> -- <cmake options...>
oxu_build() {
  local dir=$1 peak=$2 jobs; shift 2
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  cmake -S "$OXU_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  local t=()
  for x in "${targets[@]}"; do t+=(--target "$x"); done
  jobs=$(oxu_jobs "$peak")
  echo "Build: $dir, $jobs jobs at a time"
  cmake --build "$dir" -j "$jobs" "${t[@]}"
}

# Succeeds when DISPLAY names a display that answers (without xdotool, when DISPLAY is set): the
# program ends with code 1 on one that does not, so the callers play on a virtual display then.
oxu_display_answers() {
  [ -n "${DISPLAY:-}" ] || return 1
  command -v xdotool > /dev/null 2>&1 || return 0
  xdotool getdisplaygeometry > /dev/null 2>&1
}

# The line play.sh prints as it plays on a virtual display: what it plays (the show, the scene that
# OXU_SCENE names or the tool that OXU_TOOL names; on the simulated headset with OXU_VR=sim), at what
# size (OXU_AUTORUN), and, when OXU_CAPTURE asks for pictures, the folder they go to.
oxu_virtual_play_line() {
  local what="playing the show"
  if [ -n "${OXU_TOOL:-}" ]; then
    what="running the tool $OXU_TOOL"
  elif [ -n "${OXU_SCENE:-}" ]; then
    what="playing the scene $OXU_SCENE"
  fi
  local line="No display: $what on a virtual display at ${OXU_AUTORUN:-1280x720}"
  [ "${OXU_VR:-}" = sim ] && line="$line, on the simulated headset"
  [ -n "${OXU_CAPTURE:-}" ] && line="$line; frames go to ${OXU_CAPTURE%:*}"
  echo "$line"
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
