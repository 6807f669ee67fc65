#!/usr/bin/env bash
# Installs what is missing, builds the program and its content (the generator, then the town chain of
# the lidar scenes when its clouds are missing or out of date), and plays the show.
# With a display the start-up dialog opens as usual. Without one that answers (a server, a CI machine)
# the show (or the scene or tool that OXU_SCENE or OXU_TOOL names) runs on a virtual display, the
# dialog is answered as "Run ... " would be with its defaults, and frames at a few times of the show
# or scene are written as PNG files into build/release/capture/.
# The program is started from the caller's folder: it finds its runtime tree itself, and relative
# paths in the hooks (OXU_CAPTURE, OXU_WINDOWS_DIR, OXU_SENSOR=file:) and OXU_CAPTURE_DIR name folders
# from there.
set -euo pipefail
caller=$PWD
export OXU_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$OXU_ROOT"
bash scripts/setup.sh
. scripts/common.sh

oxu_build build/release "$oxu_release_build_mb" -- -DCMAKE_BUILD_TYPE=Release -DOXU_UNIT_TESTS=OFF
runtime=build/release/runtime
if [ ! -x "$runtime/bin/oxu" ]; then
  echo "The show is not built yet: the build finished, but there is no program to play."
  exit 0
fi
if [ -x build/release/content/oxu_content ]; then
  build/release/content/oxu_content "$runtime"
  # The lidar scenes' town clouds come from the program's own tool; the show plays without them.
  oxu_town_clouds "$runtime" || echo "play.sh: the town clouds could not be made; the lidar scenes have no town"
fi
program=$OXU_ROOT/$runtime/bin/oxu
cd "$caller"
if oxu_display_answers; then
  exec "$program" "$@"
fi
if [ -n "${DISPLAY:-}" ]; then
  echo "The display \"$DISPLAY\" (DISPLAY) does not answer."
fi
capture=${OXU_CAPTURE_DIR:-$OXU_ROOT/build/release/capture}
[[ $capture == /* ]] || capture=$caller/$capture
mkdir -p "$capture"
export OXU_AUTORUN=${OXU_AUTORUN:-1280x720}
# Nobody watches a virtual display: a fixed step per frame plays the whole show even where a frame
# takes longer than the one second after which a measured step counts as 0.
export OXU_FIXED_STEP=${OXU_FIXED_STEP:-0.5}
# A capture time the run never reaches ends it with code 1: a scene played alone (OXU_SCENE) gets
# times that come before the end of the shortest scene (17.2 s), the show times across its 176 s, a
# tool (OXU_TOOL), which ends when its work is done, none.
if [ -n "${OXU_TOOL:-}" ]; then
  :
elif [ -n "${OXU_SCENE:-}" ]; then
  export OXU_CAPTURE=${OXU_CAPTURE:-$capture:1,5,15}
else
  export OXU_CAPTURE=${OXU_CAPTURE:-$capture:5,25,42,90,120,170}
fi
oxu_virtual_play_line
exec xvfb-run -a -s '-screen 0 1920x1080x24' "$program" "$@"
