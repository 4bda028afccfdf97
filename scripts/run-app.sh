#!/usr/bin/env bash
# Installs what is missing, builds and starts 晴日簿. Without a display it starts the app on a
# virtual display, saves a screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release
app=out/release/host/gtk/qingribu

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app"
fi

mkdir -p artifacts
shot=$PWD/artifacts/qingribu-screenshot.png
echo "No display found: starting 晴日簿 on a virtual display (Xvfb)."
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- bash -c '
  "$1" & pid=$!
  sleep 8
  import -window root "$2"
  echo "Screenshot saved to $2"
  echo "The app is running on the virtual display; press Ctrl+C to stop it."
  wait $pid' _ "$app" "$shot"
