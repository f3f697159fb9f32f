#!/bin/sh
# Registers the portable Orvanto folder this script sits in with the desktop (menu entry and icon),
# for the current user only. Run it again after moving the folder; remove-desktop-entry.sh undoes it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
mkdir -p "$data/applications"
for s in 16 24 32 48 64 128 256; do
  mkdir -p "$data/icons/hicolor/${s}x${s}/apps"
  cp "$here/icons/orvanto-$s.png" "$data/icons/hicolor/${s}x${s}/apps/orvanto.png"
done
mkdir -p "$data/icons/hicolor/scalable/apps"
cp "$here/icons/orvanto.svg" "$data/icons/hicolor/scalable/apps/orvanto.svg"
sed "s|@ORVANTO_DIR@|$here|g" "$here/orvanto.desktop.in" > "$data/applications/orvanto.desktop"
chmod 644 "$data/applications/orvanto.desktop"
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database "$data/applications" || true
# A user icon folder normally has no theme index; the cache is only worth refreshing where one exists.
if [ -f "$data/icons/hicolor/index.theme" ] && command -v gtk-update-icon-cache >/dev/null 2>&1; then
  gtk-update-icon-cache -q "$data/icons/hicolor" || true
fi
echo "Orvanto registered: $data/applications/orvanto.desktop -> $here/orvanto"
