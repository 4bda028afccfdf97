#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: host unit tests, a short fuzzing run of
# the host's parsers, the Debian package, page logic (jsdom), page layout in Chromium, the web
# edition in Chromium, and the real app end to end on a virtual display with a private D-Bus.
# Ends with one line "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
logs=artifacts/test-logs
mkdir -p "$logs"

scripts/install-deps.sh || { echo "0 passed, 1 failed"; exit 1; }
if ! scripts/build.sh release || ! scripts/build.sh test; then
  echo "build failed"; echo "0 passed, 1 failed"; exit 1
fi

passed=0 failed=0

count_ctest() {  # "100% tests passed, 0 tests failed out of 42"
  local line; line=$(grep -E 'tests failed out of' "$1" | tail -n1)
  [ -n "$line" ] || return 1
  local f t; f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + t - f)); failed=$((failed + f))
}

count_tap() {  # node's TAP summary: "# pass N" / "# fail N" / "# cancelled N"
  local p f c
  p=$(grep -E '^# pass [0-9]+' "$1" | tail -n1 | awk '{print $3}')
  f=$(grep -E '^# fail [0-9]+' "$1" | tail -n1 | awk '{print $3}')
  c=$(grep -E '^# cancelled [0-9]+' "$1" | tail -n1 | awk '{print $3}')
  [ -n "$p" ] && [ -n "$f" ] || return 1
  # A test cancelled because its suite's set-up failed did not pass.
  passed=$((passed + p)); failed=$((failed + f + ${c:-0}))
}

run_suite() {  # name, counter, command...
  local name=$1 counter=$2; shift 2
  echo "== $name"
  "$@" >"$logs/$name.log" 2>&1
  local status=$? failed_before=$failed
  if ! "$counter" "$logs/$name.log"; then
    echo "   $name produced no test summary (exit $status); see $logs/$name.log"
    tail -n 30 "$logs/$name.log"
    failed=$((failed + 1)); return
  fi
  if [ "$status" -ne 0 ]; then
    # A suite that fails without a failed test (a broken set-up, a crash) still fails the run.
    [ "$failed" -gt "$failed_before" ] || failed=$((failed + 1))
    # Nested failures too, each with the start of its error, so a CI log alone says what broke.
    grep -E -A 12 '^\s*not ok|Failed|FAILED' "$logs/$name.log" | head -n 120
  fi
  echo "   exit $status; running total: $passed passed, $failed failed"
}

run_suite host count_ctest ctest --test-dir out/release --output-on-failure
# Each fuzz target a few seconds on its seed corpus; a crash or broken property fails it.
run_suite fuzz count_ctest bash -c 'scripts/fuzz.sh build && ctest --test-dir out/fuzz --output-on-failure'
# The .deb from the release build: files, metadata, lintian; as root also installed, started
# under the private desktop and removed.
run_suite package count_tap scripts/with-desktop-session.sh node --test --test-reporter=tap tests/packaging/
run_suite page count_tap node --test --test-reporter=tap tests/page/
# The loopback WebDAV server (Apache) and the fault proxy the sync tests stand on.
run_suite servers count_tap node --test --test-reporter=tap --test-concurrency=1 tests/servers/
run_suite browser count_tap node --test --test-reporter=tap --test-concurrency=1 tests/browser/
# The web edition: each test file builds its own copies under out/web-tests/ and serves them.
run_suite web count_tap node --test --test-reporter=tap --test-concurrency=1 tests/web/
run_suite e2e count_tap scripts/with-desktop-session.sh node --test --test-reporter=tap --test-concurrency=1 tests/e2e/

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
