#!/usr/bin/env bash
# The town-cloud helper of the two commands (oxu_town_clouds in scripts/common.sh) on a scratch
# runtime tree with a stand-in program that records each run and writes the products: the chain runs
# when a product is missing, is skipped while every product is newer than both inputs, runs again when
# an input is newer than a product, runs in the tree's bin/ folder with the tool's settings, gets a
# virtual display where there is none, and its failure is the helper's.
# town_clouds_helper_test.sh <path of scripts/common.sh>
set -uo pipefail
. "$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/bin" "$root/newresources" "$root/c/temp"
cat > "$root/fake-oxu" <<'FAKE'
#!/usr/bin/env bash
echo "run in=$(basename "$PWD") tool=$OXU_TOOL autorun=$OXU_AUTORUN windows=$OXU_WINDOWS display=${DISPLAY:+set}" \
  >> ../runs.log
[ -n "${FAIL:-}" ] && exit 3
touch ../newresources/smalltown2.ascb ../newresources/2.ascbbcomp ../newresources/smalltown2.ascbbcomp
FAKE
chmod +x "$root/fake-oxu"
touch -d '2020-01-01' "$root/newresources/smalltown.ascb" "$root/c/temp/smalltown.ascb"

passed=0 failed=0
runs() { [ -f "$root/runs.log" ] && wc -l < "$root/runs.log" || echo 0; }
check() {  # check <what> <expected runs so far> <helper status> <expected status>
  if [ "$(runs)" -eq "$2" ] && [ "$3" -eq "$4" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1: $(runs) runs (expected $2), status $3 (expected $4)"
  fi
}
helper() { oxu_town_clouds "$root" "$root/fake-oxu" > /dev/null; }

helper; check "products missing: runs" 1 $? 0
helper; check "products newer than the inputs: skips" 1 $? 0
touch -d '2021-01-01' "$root"/newresources/*.ascbbcomp "$root/newresources/smalltown2.ascb"
touch -d '2022-01-01' "$root/c/temp/smalltown.ascb"
helper; check "an input newer than the products: runs" 2 $? 0
helper; check "made again: skips" 2 $? 0
rm "$root/newresources/2.ascbbcomp"
helper; check "one product missing: runs" 3 $? 0
line=$(tail -n 1 "$root/runs.log")
expected="run in=bin tool=PrepareTownClouds autorun=320x180 windows=headless display=set"
if [ "$line" = "$expected" ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: settings: $line"; fi
if command -v xvfb-run > /dev/null; then
  rm "$root/newresources/2.ascbbcomp"
  (unset DISPLAY; helper); check "no display: runs" 4 $? 0
  line=$(tail -n 1 "$root/runs.log")
  if [[ "$line" == *display=set ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: no virtual display: $line"; fi
fi
rm "$root/newresources/2.ascbbcomp"
before=$(runs)
FAIL=1 helper; check "the chain fails: the helper fails" $((before + 1)) $? 3

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
