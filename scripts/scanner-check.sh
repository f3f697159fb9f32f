#!/usr/bin/env bash
# Sells with a simulated barcode scanner on a real X server with a window manager, where a new
# window gets the keyboard only after a short hand-over (the offscreen tests cannot show that):
# copies a built orvanto into a fresh folder with 扫码出库 switched on, types scans and
# quantities with xdotool 5 ms apart into the search box and checks the day file. Builds nothing.
#
#   scripts/scanner-check.sh [BUILD_DIR [ROUNDS]]      defaults: build  5
#
# Needs: xvfb, xdotool, openbox (apt-get install xvfb xdotool openbox).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build}")
rounds=${2:-5}
program="$build/bin/orvanto"
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 2; }
for tool in Xvfb xdotool openbox iconv; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb xdotool openbox)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/orvanto-scan.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 number <"$work/displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
openbox --config-file /dev/null >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# One scan after the other, each followed by its quantity (none: Enter sells one).
keys=(K 0 0 1 Return 3 Return K 0 0 2 Return 1 2 Return K 0 0 3 Return Return)
expected=$'测试商品 - K001|3\n测试商品 - K002|12\n测试商品 - K003|1'

failed=0
for round in $(seq "$rounds"); do
  run="$work/run-$round"
  mkdir -p "$run"
  cp "$program" "$run/"
  [ -d "$build/bin/plugins" ] && cp -r "$build/bin/plugins" "$run/"
  printf '[database]\nscan_sale=1\n' >"$run/orvanto.ini"
  (cd "$run" && exec ./orvanto) >"$work/orvanto.log" 2>&1 &
  app=$!
  main=
  for _ in $(seq 100); do
    main=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -1) && [ -n "$main" ] && break
    sleep 0.2
  done
  [ -n "$main" ] || { echo "the main window did not appear" >&2; cat "$work/orvanto.log" >&2; exit 1; }
  sleep 2 # the table opens on the first activation
  xdotool windowactivate --sync "$main"
  xdotool mousemove --window "$main" 868 74 click 1 # the search box
  sleep 0.5
  xdotool key --delay 5 "${keys[@]}"
  sleep 3
  sold=$(cat "$run"/*.jl 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r' | awk -F 'qwerdesfd' 'NF > 1 { print $2 "|" $4 }')
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  if [ "$sold" = "$expected" ]; then
    echo "round $round: ok"
  else
    echo "round $round: sold"; echo "$sold" | sed 's/^/    /'
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "every scan sold its quantity" || { echo "expected"; echo "$expected" | sed 's/^/    /'; }
exit "$failed"
