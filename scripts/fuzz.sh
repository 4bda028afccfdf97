#!/usr/bin/env bash
# Builds the host core's libFuzzer targets (clang, with address and undefined-behaviour checks)
# into out/fuzz and runs each for a while on its seed corpus; prints each target's executions
# and coverage. New interesting inputs are kept in artifacts/fuzz-corpus/<target> (copy the
# good ones into tests/fuzz/corpus/ to keep them); crashes land in artifacts/fuzz/<target>.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 300 s, every target)
#        scripts/fuzz.sh build    (only build; `ctest --test-dir out/fuzz` then runs each target
#                                  for a few seconds, as scripts/test-all.sh does)
#        scripts/fuzz.sh coverage (line coverage of the host core reached by the seed corpus and
#                                  the inputs kept in artifacts/fuzz-corpus, per source file)
set -euo pipefail
cd "$(dirname "$0")/.."
targets_all=(asset_serving command_router address_rules download_name backup_id sync_names webdav_rules)

if [ "${1:-}" = coverage ]; then
  npm run --silent build:page
  CC=clang CXX=clang++ cmake -S . -B out/fuzz-coverage -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQINGRIBU_FUZZ=ON -DQINGRIBU_BUILD_TESTS=OFF -DQINGRIBU_BUILD_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" >/dev/null
  cmake --build out/fuzz-coverage -j"$(nproc)" 2>&1 | grep -Ev '^\[ *[0-9]+%\]|^-- ' || true
  profiles=out/fuzz-coverage/profiles
  rm -rf "$profiles" && mkdir -p "$profiles"
  objects=()
  for target in "${targets_all[@]}"; do
    binary=out/fuzz-coverage/tests/fuzz/fuzz_$target
    mkdir -p "artifacts/fuzz-corpus/$target"
    LLVM_PROFILE_FILE="$profiles/$target.profraw" "$binary" -runs=0 \
      "artifacts/fuzz-corpus/$target" "tests/fuzz/corpus/$target" >/dev/null 2>&1
    objects+=(-object "$binary")
  done
  llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata"
  llvm-cov report "${objects[@]:1}" -instr-profile="$profiles/all.profdata" host/core/*.cpp
  exit 0
fi

npm run --silent build:page
CC=clang CXX=clang++ cmake -S . -B out/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQINGRIBU_FUZZ=ON \
  -DQINGRIBU_BUILD_TESTS=OFF -DQINGRIBU_BUILD_BENCH=OFF >/dev/null
cmake --build out/fuzz -j"$(nproc)" 2>&1 | grep -Ev '^\[ *[0-9]+%\]|^-- ' || true
for target in "${targets_all[@]}"; do
  test -x "out/fuzz/tests/fuzz/fuzz_$target" || { echo "fuzz: fuzz_$target was not built" >&2; exit 1; }
done
[ "${1:-}" = build ] && exit 0

seconds=${1:-300}
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${targets_all[@]}")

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
