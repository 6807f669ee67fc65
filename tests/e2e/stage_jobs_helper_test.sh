#!/usr/bin/env bash
# The job-count rule of the two commands (oxu_jobs in scripts/common.sh), handed the cores and a
# meminfo file: as many jobs as cores while memory allows, as many processes of the stage's peak as
# fit in what is available less the reserve for the machine's other work (a quarter, at least 2 GB)
# where it does not, and one where not even one fits or the file gives no available memory. The
# resource file of a stage whose tests ask for cores and memory (oxu_resource_file): the cores and the
# memory left after the reserve, but never less than the most one test asks for.
# stage_jobs_helper_test.sh <path of scripts/common.sh>
set -uo pipefail
. "$1"
meminfo=$(mktemp)
trap 'rm -f "$meminfo"' EXIT
passed=0 failed=0
expect() {  # expect <what> <jobs> <expected>
  if [ "$2" = "$3" ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1: $2 jobs (expected $3)"; fi
}
# The machine's file as far as the rule reads it: MemAvailable among its neighbours, in kB.
available() {  # available <MB>
  printf 'MemTotal:       99999999 kB\nMemFree:        99999999 kB\nMemAvailable:   %s kB\nCached:         99999999 kB\n' \
    "$(($1 * 1024))" > "$meminfo"
}

# cores, MB available, peak MB of one process, expected jobs
while read -r cores mb peak jobs; do
  available "$mb"
  expect "$cores cores, $mb MB available, $peak MB a process" \
    "$(oxu_cores=$cores oxu_meminfo=$meminfo oxu_jobs "$peak")" "$jobs"
done <<'TABLE'
2 24000 2200 2
15 24000 2200 8
32 24000 2200 8
15 8000 2200 2
15 4000 2200 1
15 24000 600 15
32 24000 600 30
15 2000 600 1
15 0 600 1
1 24000 100 1
15 24000 20000 1
TABLE

printf 'MemTotal:       25165824 kB\nMemFree:        20971520 kB\n' > "$meminfo"
expect "no MemAvailable in the file" "$(oxu_cores=15 oxu_meminfo=$meminfo oxu_jobs 100)" 1
expect "no file" "$(oxu_cores=15 oxu_meminfo=$meminfo.missing oxu_jobs 100)" 1
# The machine's cores where none are given.
available 1000000
expect "the machine's cores" "$(oxu_meminfo=$meminfo oxu_jobs 1)" "$(nproc)"

# cores, MB available, the most one test asks (cores, MB), expected cores and MB in the file
resources=$(mktemp)
trap 'rm -f "$meminfo" "$resources"' EXIT
while read -r cores mb least_cores least_mb want_cores want_mb; do
  available "$mb"
  oxu_cores=$cores oxu_meminfo=$meminfo oxu_resource_file "$resources" "$least_cores" "$least_mb"
  got=$(tr -d ' \n' < "$resources" | sed -n 's/.*"cores":\[{"id":"0","slots":\([0-9]*\)}\],"mem":\[{"id":"0","slots":\([0-9]*\)}\].*/\1 \2/p')
  expect "resources of $cores cores, $mb MB available, a test asking $least_cores cores and $least_mb MB" \
    "$got" "$want_cores $want_mb"
done <<'TABLE'
8 24000 2 3800 8 18000
16 24000 2 3800 16 18000
2 8000 2 3800 2 5952
15 4000 2 3800 15 3800
1 24000 2 3800 2 18000
15 0 2 3800 15 3800
32 100000 2 3800 32 75000
TABLE
printf 'MemTotal:       25165824 kB\n' > "$meminfo"
oxu_cores=4 oxu_meminfo=$meminfo oxu_resource_file "$resources" 2 3800
expect "resources without MemAvailable" "$(grep -c '"slots": 3800' "$resources")" 1
# CTest reads the file as JSON of its resource-file version 1.
if command -v python3 > /dev/null; then
  expect "the resource file is JSON" "$(python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(d["version"]["major"], sorted(d["local"][0]))' "$resources")" "1 ['cores', 'mem']"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
