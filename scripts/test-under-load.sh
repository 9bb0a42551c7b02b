#!/bin/sh
# Runs the suite of a build folder while every core is kept busy by other work, with twice as
# many test programs at once as there are cores: the way to check that a new test waits for
# what it needs rather than for how fast the machine is. Stops at the first red run.
#   sh scripts/test-under-load.sh [build folder] [runs] [further ctest arguments]
set -e
dir=${1:-build}
runs=${2:-3}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
cores=$(nproc)
busy=""
for i in $(seq "$cores"); do
    sh -c 'while :; do :; done' &
    busy="$busy $!"
done
trap 'kill $busy 2>/dev/null' EXIT INT TERM
cd "$dir"
for run in $(seq "$runs"); do
    echo "== run $run of $runs, $cores busy loops, ctest -j $((cores * 2))"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $((cores * 2)) "$@"
done
