#!/usr/bin/env bash
# Makes the lidar scenes' town clouds in a runtime tree when they are missing or out of date (see
# oxu_town_clouds in common.sh): town_clouds.sh <runtime-root> [program]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
oxu_town_clouds "$@"
