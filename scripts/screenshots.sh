#!/usr/bin/env bash
# Takes the pictures of the user guide from a real run: copies a built orvanto into a fresh
# folder (so it starts with the four sample products), runs it on a private Xvfb display with
# a small window manager, drives it with xdotool at the windows' fixed control places and
# saves each window as a PNG. Builds nothing.
#
#   scripts/screenshots.sh [BUILD_DIR [OUT_DIR]]      defaults: build  docs/images
#   ORVANTO_SHOT_SCALE=1.5 scripts/screenshots.sh build /tmp/shots   every window at 150 %
#
# Needs: xvfb, xdotool, imagemagick (import, convert), openbox (optional: without it the
# windows are drawn without title bars, and the script moves the keyboard focus itself).
# Debian: apt-get install xvfb xdotool imagemagick openbox
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build}")
out=$(realpath -m "${2:-$repo/docs/images}")
program="$build/bin/orvanto"
[ -x "$program" ] || { echo "no program at $program: build it first (cmake --build $build --target orvanto)" >&2; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb xdotool imagemagick)" >&2; exit 2; }
done
# /usr/local/bin may hold a stand-in convert; take ImageMagick's own tools.
im_import=/usr/bin/import
im_convert=/usr/bin/convert
[ -x "$im_import" ] && [ -x "$im_convert" ] || { echo "missing ImageMagick (apt-get install imagemagick)" >&2; exit 2; }
mkdir -p "$out"

work=$(mktemp -d /tmp/orvanto-shots.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI
# ORVANTO_SHOT_SCALE=1.5 takes every picture at that scale instead (on a larger screen).
first_scale=${ORVANTO_SHOT_SCALE:-}

# start_display WIDTHxHEIGHT: a fresh Xvfb (free display number chosen by the server) plus openbox.
start_display() {
  local fifo="$work/displayfd"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$fifo" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  local number
  read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$number"
  if command -v openbox >/dev/null; then
    openbox --config-file /dev/null >"$work/openbox.log" 2>&1 &
    pids+=($!)
    sleep 1
  fi
}

# start_program: a fresh RunDirectory with the executable (and its plugins) only.
start_program() {
  local run="$work/run-$RANDOM"
  mkdir -p "$run"
  cp "$program" "$run/"
  [ -d "$build/bin/plugins" ] && cp -r "$build/bin/plugins" "$run/"
  (cd "$run" && exec ./orvanto) >"$work/orvanto.log" 2>&1 &
  app=$!
  pids+=("$app")
  rundir=$run
  main=$(wait_window 'Orvanto进销存免费精简版 V1.1')
  sleep 2 # the table opens on the first activation, then the list fills
}

# wait_window TITLE: prints the id of the visible window of our program with exactly that title.
wait_window() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
      if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
        echo "$id"
        return 0
      fi
    done
    kill -0 "$app" 2>/dev/null || { echo "orvanto ended while waiting for \"$1\"" >&2; cat "$work/orvanto.log" >&2; exit 1; }
    sleep 0.2
  done
  echo "no window \"$1\" appeared; visible windows:" >&2
  for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do xdotool getwindowname "$id" >&2; done
  exit 1
}

# wait_gone ID: until the window is no longer mapped.
wait_gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.2
  done
  echo "window $1 did not close" >&2
  exit 1
}

# click WINDOW X Y: left click at a place of the window's client area, given in the
# program's own (unscaled) pixels.
click() {
  xdotool mousemove --window "$1" "$(scaled "$2")" "$(scaled "$3")" click 1
  sleep 0.5
}
scaled() { awk -v v="$1" -v s="${QT_SCALE_FACTOR:-1}" 'BEGIN { printf "%d", v * s + 0.5 }'; }

# activate WINDOW: makes it the active window with the keyboard focus. A window manager does that
# on request; without one the request goes unanswered and keys would go wherever the focus was
# left (e.g. a window that just closed), so the window is raised and focused directly.
activate() {
  if ! xdotool windowactivate --sync "$1" 2>/dev/null; then
    xdotool windowraise "$1" windowfocus --sync "$1"
  fi
  sleep 0.2
}

# key WINDOW KEY...: keys to the focused widget of the window (activated first).
key() {
  local w=$1
  shift
  activate "$w"
  xdotool key --clearmodifiers "$@"
  sleep 0.4
}

# shot WINDOW NAME: the window with its title bar, checked for a real picture.
shot() {
  xdotool mousemove 0 0 # no hover highlight, no tooltip
  sleep 0.8
  local file="$out/$2.png"
  "$im_import" -silent -frame -window "$1" "$work/shot.png"
  "$im_convert" "$work/shot.png" -strip "$file"
  local spread
  spread=$("$im_convert" "$file" -format '%[fx:standard_deviation]' info:)
  if awk -v s="$spread" 'BEGIN { exit !(s < 0.02) }'; then
    echo "$file looks blank (standard deviation $spread)" >&2
    exit 1
  fi
  echo "$file  $("$im_convert" "$file" -format '%wx%h' info:)"
}

# Places in the main window's client area: the toolbar buttons' centres.
SALES_OUTBOUND="49 74" SALES_RECORDS="143 74" PRINT_REPORT="331 74" MODIFY_PRODUCT="425 74"
EXPORT="613 74" ABOUT="703 74" MORE="769 74"

if [ -n "$first_scale" ]; then
  export QT_SCALE_FACTOR=$first_scale
  start_display 2400x1700
else
  start_display 1280x1024
fi
start_program
shot "$main" main-window

# The product editor over the first product.
click "$main" $MODIFY_PRODUCT
editor=$(wait_window '修改商品信息')
shot "$editor" product-editor
key "$editor" Escape
wait_gone "$editor"

# A sale of 2 pieces of the first product.
click "$main" $SALES_OUTBOUND
sale=$(wait_window '销售出库')
click "$sale" 202 160   # QuantityBox
key "$sale" ctrl+a 2
shot "$sale" sales-outbound
click "$sale" 178 252   # SaleConfirmButton
done_box=$(wait_window '信息：')
key "$done_box" Return
wait_gone "$sale"
activate "$main"
shot "$main" main-window-after-sale

# The day's records: pick today's file.
click "$main" $SALES_RECORDS
records=$(wait_window '销售记录')
click "$records" 60 16  # first name in DayFileBox
shot "$records" sales-records
key "$records" Escape
wait_gone "$records"

# The chart from the 更多 menu: its first entry.
click "$main" $MORE
sleep 0.5
key "$main" Down Return
chart=$(wait_window '销售图表')
sleep 0.5
shot "$chart" sales-chart
key "$chart" Escape
wait_gone "$chart"

click "$main" $EXPORT
export_window=$(wait_window '导出EXCEL表格数据')
shot "$export_window" export
key "$export_window" Escape
wait_gone "$export_window"

click "$main" $PRINT_REPORT
preview=$(wait_window '打印预览')
sleep 1
shot "$preview" print-preview
key "$preview" Escape
wait_gone "$preview"

click "$main" $ABOUT
about=$(wait_window '关于')
shot "$about" about
click "$about" 95 318   # CheckUpdateButton inside AboutGroupBox
update=$(wait_window '检查更新：')
sleep 6 # the check runs on the first activation; offline it ends at "重试"
shot "$update" update-check
key "$update" Escape
wait_gone "$update"
key "$about" Escape
wait_gone "$about"

# Low stock from the 更多 menu: its third entry sets a level of 150, which marks the first
# product (98 after the sale); its fourth shows only the marked rows.
click "$main" $MORE
sleep 0.5
key "$main" Down Down Down Return
low_stock=$(wait_window '库存预警设置')
key "$low_stock" space Tab ctrl+a 1 5 0
shot "$low_stock" low-stock-settings
key "$low_stock" Return
wait_gone "$low_stock"
activate "$main"
click "$main" 50 620 # below the rows: no selection colour over the red
shot "$main" low-stock
click "$main" $MORE
sleep 0.5
key "$main" Down Down Down Down Return
shot "$main" low-stock-only

# The database settings window: the fifth entry.
click "$main" $MORE
sleep 0.5
key "$main" Down Down Down Down Down Return
database=$(wait_window '数据库设置')
shot "$database" database-settings
key "$database" Escape
wait_gone "$database"

# Automatic backup at closing: the tenth entry.
click "$main" $MORE
sleep 0.5
key "$main" Down Down Down Down Down Down Down Down Down Down Return
auto_backup=$(wait_window '自动备份设置')
shot "$auto_backup" auto-backup
key "$auto_backup" Escape
wait_gone "$auto_backup"

# Scanner sales: the second entry switches them on; an item number and Enter in the search box
# open the sale with its quantity selected, and the next keys replace it and confirm.
click "$main" $MORE
sleep 0.5
key "$main" Down Down Return
click "$main" 868 74 # SearchBox
key "$main" ctrl+a k 0 0 2 Return
scanned=$(wait_window '销售出库')
shot "$scanned" scan-sale
key "$scanned" 3 Return
wait_gone "$scanned"
shot "$main" scan-sold

kill "$app"
[ -z "$first_scale" ] || { echo "pictures in $out"; exit 0; }

# The same main window at twice the size, as on a HiDPI screen.
kill "${pids[@]}" 2>/dev/null || true
wait 2>/dev/null || true
pids=()
start_display 2400x1700
QT_SCALE_FACTOR=2 start_program
shot "$main" main-window-hidpi
echo "pictures in $out"
