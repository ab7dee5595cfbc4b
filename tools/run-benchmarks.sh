#!/usr/bin/env bash
# Runs every benchmark program of a release build: tools/run-benchmarks.sh build/release
# Extra arguments go to each program (e.g. --benchmark_filter=GetTurn).
set -euo pipefail
build=${1:-build/release}
shift || true
status=0
for program in "$build"/bench/lettrix-bench-*; do
    [[ -x "$program" ]] || continue
    echo "== $(basename "$program")"
    "$program" "$@" || status=1
done
exit $status
