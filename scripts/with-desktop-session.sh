#!/usr/bin/env bash
# Runs a command inside a private desktop session and exits with its status:
#   - a virtual X display (Xvfb, first free display number),
#   - a private session bus (dbus-run-session) with a mock notification server and an unlocked
#     keyring (gnome-keyring's Secret Service; its files apart from the app's data),
#   - temporary XDG data/config/cache/runtime folders and a Downloads folder,
#   - a fake default handler for http, https, mailto and tel addresses and for folders.
# Exported for the command:
#   QINGRIBU_NOTIFY_LOG    log of the mock notification server (one line per D-Bus call)
#   QINGRIBU_OPENED_LINKS  file that receives one line per address handed to the link handler
#   QINGRIBU_DOWNLOAD_DIR  the session's XDG Downloads folder
#   QINGRIBU_KEYRING_DIR   the keyring's own data folder
#   QINGRIBU_SESSION_DIR   the root of all of the above (removed on exit)
# Usage: scripts/with-desktop-session.sh CMD [ARG...]
set -euo pipefail

# Waits until the server started as `pid` owns `name` on the session bus; `what` for the message.
wait_for_bus_name() {
  local name=$1 pid=$2 log=$3 what=$4
  for _ in $(seq 1 100); do
    if gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner "$name" 2>/dev/null | grep -q true; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "with-desktop-session: $what did not start:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "with-desktop-session: $what did not take its bus name $name" >&2
  exit 1
}

if [ "${1:-}" = "--inside-bus" ]; then
  # Second stage, run by dbus-run-session: start the notification server and the keyring,
  # then the command. Also used on its own by tests that start a second app on a bus of its own,
  # with the XDG folders and QINGRIBU_SESSION_DIR, QINGRIBU_NOTIFY_LOG set for it.
  shift
  /usr/bin/python3 -m dbusmock --session -t notification_daemon -l "$QINGRIBU_NOTIFY_LOG" \
    >"$QINGRIBU_SESSION_DIR/dbusmock.out" 2>&1 &
  mock_pid=$!
  # The keyring is unlocked with a password only this session knows (kept for a later bus on the
  # same folders, which must unlock the same keyring); its files stay out of the app's data
  # folder, so a test can search that folder for a key.
  export QINGRIBU_KEYRING_DIR=${QINGRIBU_KEYRING_DIR:-$QINGRIBU_SESSION_DIR/keyring}
  mkdir -p "$QINGRIBU_KEYRING_DIR"
  password_file=$QINGRIBU_KEYRING_DIR/unlock-password
  if [ ! -s "$password_file" ]; then
    (umask 077 && head -c 24 /dev/urandom | base64 | tr -d '\n' >"$password_file")
  fi
  XDG_DATA_HOME=$QINGRIBU_KEYRING_DIR gnome-keyring-daemon --foreground --unlock \
      --components=secrets <"$password_file" >"$QINGRIBU_SESSION_DIR/keyring.out" 2>&1 &
  keyring_pid=$!
  # The command must not race the servers for their bus names.
  wait_for_bus_name org.freedesktop.Notifications "$mock_pid" "$QINGRIBU_SESSION_DIR/dbusmock.out" \
    "the notification server"
  wait_for_bus_name org.freedesktop.secrets "$keyring_pid" "$QINGRIBU_SESSION_DIR/keyring.out" \
    "the keyring"
  status=0
  "$@" || status=$?
  for pid in "$mock_pid" "$keyring_pid"; do kill "$pid" 2>/dev/null || true; done
  for pid in "$mock_pid" "$keyring_pid"; do wait "$pid" 2>/dev/null || true; done
  exit "$status"
fi

if [ "$#" -eq 0 ]; then
  echo "usage: $0 CMD [ARG...]" >&2
  exit 2
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/qingribu-session.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export QINGRIBU_SESSION_DIR=$root
export XDG_DATA_HOME=$root/data
export XDG_CONFIG_HOME=$root/config
export XDG_CACHE_HOME=$root/cache
# Without a runtime folder WebKit's bus proxy may fail to start.
export XDG_RUNTIME_DIR=$root/runtime
export QINGRIBU_DOWNLOAD_DIR=$root/Downloads
export QINGRIBU_NOTIFY_LOG=$root/notify.log
export QINGRIBU_OPENED_LINKS=$root/opened-links.txt
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" \
  "$XDG_RUNTIME_DIR" "$QINGRIBU_DOWNLOAD_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
: >"$QINGRIBU_NOTIFY_LOG"
: >"$QINGRIBU_OPENED_LINKS"

# GLib reads the Downloads folder from here, whatever HOME is.
printf 'XDG_DOWNLOAD_DIR="%s"\n' "$QINGRIBU_DOWNLOAD_DIR" >"$XDG_CONFIG_HOME/user-dirs.dirs"

# Fake link handler: records each address instead of opening a browser or mail program.
handler=$root/record-link.sh
cat >"$handler" <<EOF
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a" >>'$QINGRIBU_OPENED_LINKS'; done
EOF
chmod 755 "$handler"
desktop_id=qingribu-test-link-recorder.desktop
cat >"$XDG_DATA_HOME/applications/$desktop_id" <<EOF
[Desktop Entry]
Type=Application
Name=Link recorder (test fake)
Exec=$handler %u
NoDisplay=true
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;inode/directory;
EOF
{
  echo "[Default Applications]"
  for s in http https mailto tel; do echo "x-scheme-handler/$s=$desktop_id"; done
  echo "inode/directory=$desktop_id"
  echo "[Added Associations]"
  for s in http https mailto tel; do echo "x-scheme-handler/$s=$desktop_id;"; done
  echo "inode/directory=$desktop_id;"
} >"$XDG_CONFIG_HOME/mimeapps.list"

# Xvfb picks a free display number itself and writes it to the given descriptor.
display_file=$root/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" \
  >"$root/xvfb.out" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-desktop-session: Xvfb did not start:" >&2
    cat "$root/xvfb.out" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "with-desktop-session: Xvfb gave no display number" >&2
  exit 1
fi
export DISPLAY=:$(head -n1 "$display_file")
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

status=0
dbus-run-session -- bash "$(readlink -f "$0")" --inside-bus "$@" || status=$?
exit "$status"
