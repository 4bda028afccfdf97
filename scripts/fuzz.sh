#!/usr/bin/env bash
# Builds the host core's libFuzzer targets (clang, with address and undefined-behaviour checks)
# into out/fuzz and runs each for a while on its seed corpus; prints each target's executions
# and coverage. New interesting inputs are kept in artifacts/fuzz-corpus/<target> (copy the
# good ones into tests/fuzz/corpus/ to keep them); crashes land in artifacts/fuzz/<target>.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 300 s, every target)
#        scripts/fuzz.sh build    (only build; `ctest --test-dir out/fuzz` then runs each target
#                                  for a few seconds, as scripts/test-all.sh does)
set -euo pipefail
cd "$(dirname "$0")/.."

npm run --silent build:page
CC=clang CXX=clang++ cmake -S . -B out/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQINGRIBU_FUZZ=ON \
  -DQINGRIBU_BUILD_TESTS=OFF -DQINGRIBU_BUILD_BENCH=OFF >/dev/null
cmake --build out/fuzz -j"$(nproc)" 2>&1 | grep -Ev '^\[ *[0-9]+%\]|^-- ' || true
for target in asset_serving command_router address_rules download_name; do
  test -x "out/fuzz/tests/fuzz/fuzz_$target" || { echo "fuzz: fuzz_$target was not built" >&2; exit 1; }
done
[ "${1:-}" = build ] && exit 0

seconds=${1:-300}
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(asset_serving command_router address_rules download_name)

failed=0
for target in "${targets[@]}"; do
  corpus=artifacts/fuzz-corpus/$target
  mkdir -p "$corpus"
  echo "== fuzz_$target for $seconds s"
  NEW_CORPUS_DIR=$corpus tests/fuzz/run-fuzzer.sh "out/fuzz/tests/fuzz/fuzz_$target" "$seconds" \
    "tests/fuzz/corpus/$target" || failed=$((failed + 1))
done
echo "$(( ${#targets[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
