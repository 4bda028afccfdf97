#!/usr/bin/env bash
# Bundles the page into dist/ and builds the host with the page compiled in; or builds the web
# edition (the page, its manifest and offline worker) into out/web/.
# Usage: scripts/build.sh [release|test|web]   (test: WebDriver automation for the end-to-end tests)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
case "$kind" in
  release) flags=(-DQINGRIBU_TEST_BUILD=OFF) ;;
  test) flags=(-DQINGRIBU_TEST_BUILD=ON) ;;
  web) exec node build/bundle-web.mjs ;;
  *) echo "build: unknown kind '$kind' (release, test or web)" >&2; exit 2 ;;
esac
npm run --silent build:page
cmake -S . -B "out/$kind" -DCMAKE_BUILD_TYPE=Release "${flags[@]}" >/dev/null
# The progress lines are dropped; the compiler's messages and cmake's own status decide. grep
# finding nothing to print is no failure, so its status is read apart from cmake's.
cmake --build "out/$kind" -j"$(nproc)" 2>&1 | { grep -Ev '^\[ *[0-9]+%\]|^-- ' || true; }
