#!/usr/bin/env bash
# Runs one libFuzzer target for a while on its seed corpus, keeping the seeds untouched: new
# inputs go to a scratch folder (or to NEW_CORPUS_DIR when set). Prints libFuzzer's final
# figures (executions, coverage) and exits non-zero on any crash, leak or broken property; the
# input that did it is saved under artifacts/fuzz/.
# Usage: run-fuzzer.sh BINARY SECONDS SEED_DIR [libFuzzer options...]
set -euo pipefail
binary=$1 seconds=$2 seeds=$3
shift 3
root=$(cd "$(dirname "$0")/../.." && pwd)
name=$(basename "$binary")
crashes=$root/artifacts/fuzz/$name
mkdir -p "$crashes"
scratch=${NEW_CORPUS_DIR:-}
cleanup=
if [ -z "$scratch" ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
  cleanup=$scratch
fi
mkdir -p "$scratch"
dict=$(dirname "$0")/${name#fuzz_}.dict
dict_arg=()
[ -f "$dict" ] && dict_arg=("-dict=$dict")

status=0
"$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$crashes/" "${dict_arg[@]}" "$@" "$scratch" "$seeds" \
  >"$scratch.log" 2>&1 || status=$?
# The closing figures: "Done N runs in S second(s)", the last "cov:" line and the final stats.
grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)|^Done [0-9]+ runs|^stat::number_of_executed_units|^stat::peak_rss_mb' \
  "$scratch.log" | sed "s/^/$name: /"
if [ "$status" -ne 0 ]; then
  echo "$name: FAILED (exit $status); the input is under $crashes"
  grep -E 'ERROR|property broken|SUMMARY' "$scratch.log" | head -n 20
fi
rm -f "$scratch.log"
[ -n "$cleanup" ] && rm -rf "$cleanup"
exit "$status"
