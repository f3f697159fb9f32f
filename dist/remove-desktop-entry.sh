#!/bin/sh
# Takes the menu entry and icons away again. The program folder and its data are left alone.
set -eu
data=${XDG_DATA_HOME:-$HOME/.local/share}
rm -f "$data/applications/orvanto.desktop"
for s in 16 24 32 48 64 128 256; do rm -f "$data/icons/hicolor/${s}x${s}/apps/orvanto.png"; done
rm -f "$data/icons/hicolor/scalable/apps/orvanto.svg"
echo "Orvanto menu entry removed. Your data stays in the program folder."
