#!/usr/bin/env bash
# The job-count rule of the two commands (oxu_jobs in scripts/common.sh), handed the cores and a
# meminfo file: as many jobs as cores while memory allows, as many processes of the stage's peak as
# fit in what is available less the reserve for the machine's other work (a quarter, at least 2 GB)
# where it does not, and one where not even one fits or the file gives no available memory.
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

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
