#!/usr/bin/env bash
# The played runtime tree stays as the generator and the town chain made it. "record" lists every
# file of the tree (its size and modification time; the link to the source tree's shaders/ left out)
# once the content fixture has made it; "compare", after the end-to-end runs, names every file that
# a run wrote, added or removed, and fails when there is one. A quantized copy that a mesh or cloud
# reader leaves beside a file on its first read ("<file>comp") is what playing leaves too, and is let
# be. A run that writes into the tree belongs in a scratch tree (tests/support/ScratchRuntime.h).
# runtime_tree_guard.sh record|compare <runtime-root> <manifest>
set -euo pipefail
mode=$1 root=$2 manifest=$3

list() {
  (cd "$root" && find . -path ./shaders -prune -o \( -type f -o -type l \) -printf '%p %s %T@\n' | LC_ALL=C sort)
}

case $mode in
  record)
    list > "$manifest"
    echo "Runtime tree: $(wc -l < "$manifest") files of $root recorded"
    ;;
  compare)
    [ -f "$manifest" ] || { echo "Runtime tree: no record $manifest to compare with"; exit 1; }
    list | awk -v root="$root" '
      NR == FNR { was[$1] = $2 " " $3; next }
      {
        if ($1 in was) {
          if (was[$1] != $2 " " $3) { print "Runtime tree: " root "/" substr($1, 3) ": written by a test"; bad = 1 }
          delete was[$1]
        } else {
          base = substr($1, 1, length($1) - 4)
          if (!($1 ~ /comp$/ && (base in was || base in seen))) {
            print "Runtime tree: " root "/" substr($1, 3) ": added by a test"; bad = 1
          }
        }
        seen[$1] = 1
      }
      END {
        for (path in was) {
          if (!(path in seen)) { print "Runtime tree: " root "/" substr(path, 3) ": removed by a test"; bad = 1 }
        }
        if (!bad) print "Runtime tree: as recorded"
        exit bad
      }' "$manifest" -
    ;;
  *)
    echo "usage: runtime_tree_guard.sh record|compare <runtime-root> <manifest>"
    exit 2
    ;;
esac
