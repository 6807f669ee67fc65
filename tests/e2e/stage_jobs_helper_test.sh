#!/usr/bin/env bash
# The job-count rule of the two commands (oxu_jobs in scripts/common.sh), handed the cores and the
# memory available: as many jobs as cores while memory allows, as many processes of the stage's peak
# as fit in what is available less the reserve for the machine's other work (a quarter, at least
# 2 GB) where it does not, and one where not even one fits. Without figures it reads the machine's.
# stage_jobs_helper_test.sh <path of scripts/common.sh>
set -uo pipefail
. "$1"
passed=0 failed=0
expect() {  # expect <what> <jobs> <expected>
  if [ "$2" = "$3" ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1: $2 jobs (expected $3)"; fi
}

# cores, MB available, peak MB of one process, expected jobs
while read -r cores available peak jobs; do
  expect "$cores cores, $available MB available, $peak MB a process" \
    "$(oxu_cores=$cores oxu_available_mb=$available oxu_jobs "$peak")" "$jobs"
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

# The machine's own figures: every machine that runs the tests has two cores' worth of 1 MB to spare,
# and at least one core.
expect "the machine's cores, ample memory" "$(oxu_available_mb=1000000 oxu_jobs 1)" "$(nproc)"
expect "two cores, the machine's memory" "$(oxu_cores=2 oxu_jobs 1)" 2
expect "the machine's figures, a process beyond any memory" "$(oxu_jobs 100000000)" 1

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
