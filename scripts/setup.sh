#!/usr/bin/env bash
# Installs what the build, the tests and the application need, skipping what is already there.
# Run as root on Debian 12 (the Makefile calls it before every build).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-translations-l10n
  qcoro-qt6-dev libsqlite3-dev libsimdjson-dev libqrencode-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-noto-color-emoji unicode-data unicode-cldr-core
  # Qt's WebP reader (and other image formats), for profile pictures picked as .webp.
  qt6-image-formats-plugins
  # Tools some tests need, so that they run instead of skipping: a private D-Bus for the
  # notification tests, clang with its libFuzzer runtime for the fuzz smoke test.
  dbus-daemon clang-14 libclang-rt-14-dev
  # xdg-mime, with which every start registers the handler of verdanel:// links.
  xdg-utils
  # zbarimg, which reads the invitation's QR code back in its test.
  zbar-tools
  # The checks of the Windows layer: its Win32 sources and resources built with mingw-w64, its
  # Qt-free start-up helpers run under wine (about 170 MB in all, under a minute to install).
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
)
# Node and npm only when the machine has none (some images ship their own build of both).
if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: instalando ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: hace falta root para instalar paquetes (sudo make ...)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Fonts and icon fonts come from npm, pinned in assets/package.json; installed once.
if [ -f assets/package.json ]; then
  stamp=assets/node_modules/.verdanel-installed
  if [ ! -f "$stamp" ] || [ assets/package.json -nt "$stamp" ] || \
     { [ -f assets/package-lock.json ] && [ assets/package-lock.json -nt "$stamp" ]; }; then
    echo "setup: instalando recursos de npm"
    if [ -f assets/package-lock.json ]; then
      (cd assets && npm ci --no-audit --no-fund --loglevel=error)
    else
      (cd assets && npm install --no-audit --no-fund --loglevel=error)
    fi
    touch "$stamp"
  fi
fi
