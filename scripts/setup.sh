#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   scripts/setup.sh run    install what is missing, build, start the program
#   scripts/setup.sh test   install what is missing, build, run every test headless
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
build=${ORVANTO_BUILD_DIR:-build}
case "$mode" in
  run|test) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

# What the program needs to build and run; then what only one of the two modes needs.
# One package per line, so a new one is one more line.
packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  qt6-translations-l10n
  qt6-webengine-dev
  libcurl4-openssl-dev
  libsodium-dev
  libgsf-1-dev
  libarchive-dev zlib1g-dev   # backup archives; zlib checks their gzip checksum
  fonts-wqy-microhei
  libpq-dev             # libpq's header; the program opens libpq5 itself on first use
)
run_packages=(
  xdg-utils             # xdg-open: links and the downloaded installer open in the user's programs
)
test_packages=(
  poppler-utils
  python3-xlrd
  libreoffice-calc-nogui
  xvfb xauth
  libsqlite3-dev
  desktop-file-utils    # desktop-file-validate checks the menu entry
  postgresql-15 postgresql-contrib   # a private server for the shared-database tests
)
case "$mode" in
  run)  packages+=("${run_packages[@]}") ;;
  test) packages+=("${test_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A compiler cache, where one is installed, makes the next build of the same sources quick.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
case "$mode" in
  run)
    # Only the program (its browser-window module comes with it): tests, fuzz replays and the
    # benchmark wait for `test`.
    cmake --build "$build" -j"$(nproc)" --target orvanto
    exec "$build/bin/orvanto" ;;
  test)
    cmake --build "$build" -j"$(nproc)"
    cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" ;;
esac
