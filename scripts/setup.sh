#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   scripts/setup.sh run    install what is missing, build, start the program
#   scripts/setup.sh test   install what is missing, build, run every test headless
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
build=${ORVANTO_BUILD_DIR:-build}

packages=(build-essential cmake pkg-config qt6-base-dev qt6-translations-l10n qt6-webengine-dev
          libcurl4-openssl-dev libsodium-dev libgsf-1-dev fonts-wqy-microhei libgl-dev)
if [ "$mode" = test ]; then
  packages+=(poppler-utils python3-xlrd libreoffice-calc-nogui xvfb xauth libsqlite3-dev
            postgresql-15 postgresql-contrib libpq-dev)
fi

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

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

case "$mode" in
  run)  exec "$build/bin/orvanto" ;;
  test) cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" ;;
  *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
