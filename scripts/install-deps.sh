#!/usr/bin/env bash
# Installs every Debian and npm package the project needs to build, run and test.
# Idempotent: packages already present are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  build-essential cmake pkg-config clang-format gperf
  clang libclang-rt-14-dev llvm
  appstream desktop-file-utils lintian dpkg-dev fakeroot
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libglib2.0-dev-bin nlohmann-json3-dev
  libsecret-1-dev libsoup-3.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils dbus python3-dbusmock webkit2gtk-driver
  gsettings-desktop-schemas at-spi2-core python3-pyatspi
  gnome-keyring libsecret-tools syncthing
  apache2 apache2-utils openssl
  chromium imagemagick poppler-utils librsvg2-bin
  fonts-wqy-microhei fonts-noto-color-emoji fonts-dejavu-core
  nodejs npm
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${DEBIAN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm may come from elsewhere on this machine; only ask apt when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  keep=(); for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || keep+=("$p"); done
  missing=("${keep[@]}")
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
