#!/usr/bin/env bash
# The town-cloud helper of the two commands (oxu_town_clouds in scripts/common.sh) on a scratch
# runtime tree with a stand-in program that records each run, writes the products and, as the check
# tool, refuses a product that is marked damaged: the chain runs when a product is missing, is skipped
# while every product is newer than both inputs and reads, runs again when an input is newer than a
# product or a product newer than them cannot be read, runs in the tree's bin/ folder with the tool's
# settings and none of the caller's other OXU_* settings, gets a virtual display where there is none
# or where the one named does not answer, and its failure is the helper's.
# town_clouds_helper_test.sh <path of scripts/common.sh>
set -uo pipefail
. "$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/bin" "$root/newresources" "$root/c/temp"
cat > "$root/fake-oxu" <<'FAKE'
#!/usr/bin/env bash
echo "run in=$(basename "$PWD") tool=$OXU_TOOL display=${DISPLAY:+set} settings=$(env | grep '^OXU_' | sort | tr '\n' ' ')" \
  >> ../runs.log
echo "${DISPLAY:-}" >> ../displays.log
products="../newresources/smalltown2.ascb ../newresources/2.ascbbcomp ../newresources/smalltown2.ascbbcomp"
if [ "$OXU_TOOL" = CheckTownClouds ]; then
  for product in $products; do
    if grep -q damaged "$product"; then echo "Point cloud: $product: damaged"; exit 1; fi
  done
  exit 0
fi
[ -n "${FAIL:-}" ] && exit 3
for product in $products; do echo good > "$product"; done
FAKE
chmod +x "$root/fake-oxu"
touch -d '2020-01-01' "$root/newresources/smalltown.ascb" "$root/c/temp/smalltown.ascb"

passed=0 failed=0
# The chain's runs so far.
runs() { cat "$root/runs.log" 2>/dev/null | grep -c 'tool=PrepareTownClouds'; }
check() {  # check <what> <expected runs so far> <helper status> <expected status>
  if [ "$(runs)" -eq "$2" ] && [ "$3" -eq "$4" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1: $(runs) runs (expected $2), status $3 (expected $4)"
  fi
}
helper() { oxu_town_clouds "$root" "$root/fake-oxu" > /dev/null; }
expect_line() {  # expect_line <what> <line> <expected>
  if [ "$2" = "$3" ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1: $2"; fi
}

# A caller that plays a scene with every hook set, on a tree without the clouds: the tools get only
# their own settings.
(export OXU_SCENE=Part_LidarAOStart OXU_CAPTURE=/tmp/x:1 OXU_VR=sim OXU_KEYS=a OXU_FIXED_STEP=0.5 \
   OXU_WINDOWS_DIR=/tmp/w OXU_SENSOR=sim OXU_AUTORUN=fullscreen OXU_TOOL=BakeTownAO OXU_WINDOWS=highgui \
   OXU_SHOW_TIMING=1
 helper); check "the caller's hooks, products missing: runs" 1 $? 0
expect_line "the chain's settings" "$(grep PrepareTownClouds "$root/runs.log" | tail -n 1)" \
  "run in=bin tool=PrepareTownClouds display=set settings=OXU_AUTORUN=320x180 OXU_TOOL=PrepareTownClouds OXU_WINDOWS=headless "
rm "$root/runs.log"
(export OXU_SCENE=Part_LidarAOStart OXU_VR=sim; helper); check "the caller's hooks, products made: skips" 0 $? 0
expect_line "the check's settings" "$(tail -n 1 "$root/runs.log")" \
  "run in=bin tool=CheckTownClouds display=set settings=OXU_AUTORUN=320x180 OXU_TOOL=CheckTownClouds OXU_WINDOWS=headless "
rm "$root"/newresources/smalltown2.ascb "$root"/newresources/*.ascbbcomp "$root/runs.log"

helper; check "products missing: runs" 1 $? 0
helper; check "products newer than the inputs: skips" 1 $? 0
touch -d '2021-01-01' "$root"/newresources/*.ascbbcomp "$root/newresources/smalltown2.ascb"
touch -d '2022-01-01' "$root/c/temp/smalltown.ascb"
helper; check "an input newer than the products: runs" 2 $? 0
helper; check "made again: skips" 2 $? 0
rm "$root/newresources/2.ascbbcomp"
helper; check "one product missing: runs" 3 $? 0
# A product newer than the inputs that the program cannot read is made again, each of the three.
for product in smalltown2.ascb 2.ascbbcomp smalltown2.ascbbcomp; do
  before=$(runs)
  echo damaged > "$root/newresources/$product"
  helper; check "$product newer but damaged: runs" $((before + 1)) $? 0
  helper; check "$product made again: skips" $((before + 1)) $? 0
done
if command -v xvfb-run > /dev/null; then
  rm "$root/newresources/2.ascbbcomp"
  before=$(runs)
  (unset DISPLAY; helper); check "no display: runs" $((before + 1)) $? 0
  line=$(grep PrepareTownClouds "$root/runs.log" | tail -n 1)
  if [[ "$line" == *display=set* ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: no virtual display: $line"; fi
  # A display that does not answer (no server on :9999): the program would end at once; a virtual
  # display takes its place.
  if [ ! -e /tmp/.X11-unix/X9999 ]; then
    rm "$root/newresources/2.ascbbcomp"
    before=$(runs)
    (export DISPLAY=:9999; helper); check "a display that does not answer: runs" $((before + 1)) $? 0
    shown=$(tail -n 1 "$root/displays.log")
    if [ -n "$shown" ] && [ "$shown" != ":9999" ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: ran on \"$shown\""; fi
  fi
fi
rm "$root/newresources/2.ascbbcomp"
before=$(runs)
FAIL=1 helper; check "the chain fails: the helper fails" $((before + 1)) $? 3

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
