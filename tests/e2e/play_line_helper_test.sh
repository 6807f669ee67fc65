#!/usr/bin/env bash
# The line ./play.sh prints as it plays on a virtual display (oxu_virtual_play_line in
# scripts/common.sh) names what it plays, the show or the scene or tool the hooks name, on the
# simulated headset when asked, at the size asked, and the folder the hook's pictures go to.
# play_line_helper_test.sh <path of scripts/common.sh>
set -uo pipefail
. "$1"
passed=0 failed=0
# settings (NAME=value, separated by spaces; "-" for none) | the line
while IFS='|' read -r settings expected; do
  assignments=()
  [ "$settings" = "-" ] || read -r -a assignments <<< "$settings"
  got=$(env -u OXU_SCENE -u OXU_TOOL -u OXU_VR -u OXU_CAPTURE -u OXU_AUTORUN "${assignments[@]}" \
        bash -c '. "$1"; oxu_virtual_play_line' _ "$1")
  if [ "$got" = "$expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $settings: \"$got\" (expected \"$expected\")"
  fi
done <<'TABLE'
OXU_AUTORUN=1280x720 OXU_CAPTURE=/x/capture:5,25,42|No display: playing the show on a virtual display at 1280x720; frames go to /x/capture
OXU_AUTORUN=1280x720 OXU_SCENE=Part_LidarAO OXU_CAPTURE=/x/capture:1,5,15|No display: playing the scene Part_LidarAO on a virtual display at 1280x720; frames go to /x/capture
OXU_AUTORUN=640x360 OXU_SCENE=Part_Sea OXU_VR=sim OXU_CAPTURE=shots:2|No display: playing the scene Part_Sea on a virtual display at 640x360, on the simulated headset; frames go to shots
OXU_AUTORUN=1280x720 OXU_TOOL=PrepareTownClouds|No display: running the tool PrepareTownClouds on a virtual display at 1280x720
OXU_AUTORUN=fullscreen OXU_VR=sim OXU_CAPTURE=a:b/c:5|No display: playing the show on a virtual display at fullscreen, on the simulated headset; frames go to a:b/c
-|No display: playing the show on a virtual display at 1280x720
TABLE
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
