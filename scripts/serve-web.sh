#!/usr/bin/env bash
# Serves the web edition built by `scripts/build.sh web` (out/web/) on this computer only
# (127.0.0.1), with the headers a real host should send. Open the address it prints in a browser.
# Usage: scripts/serve-web.sh [--port N]   (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || { echo "serve-web: --port needs a number" >&2; exit 2; }; port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "serve-web: unknown argument '$1' (usage: scripts/serve-web.sh [--port N])" >&2; exit 2 ;;
  esac
done
exec node tools/serve-web/server.mjs --root out/web --port "$port"
