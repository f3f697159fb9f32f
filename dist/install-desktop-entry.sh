#!/bin/sh
# Registers the portable Orvanto folder this script sits in with the desktop (menu entry and icon),
# for the current user only. Run it again after moving the folder; remove-desktop-entry.sh undoes it.
# The folder may be named anything: it enters the entry escaped as a Desktop Entry value, so a
# launcher reads back exactly this folder.
set -eu
case $0 in
  */*) dir=${0%/*} ;;
  *)   dir=. ;;
esac
# pwd's output plus a guard, so a folder name ending in a line break survives the substitution.
here=$(cd -- "$dir" && pwd && echo x)
here=${here%?x}
data=${XDG_DATA_HOME:-$HOME/.local/share}
mkdir -p "$data/applications"
for s in 16 24 32 48 64 128 256; do
  mkdir -p "$data/icons/hicolor/${s}x${s}/apps"
  cp "$here/icons/orvanto-$s.png" "$data/icons/hicolor/${s}x${s}/apps/orvanto.png"
done
mkdir -p "$data/icons/hicolor/scalable/apps"
cp "$here/icons/orvanto.svg" "$data/icons/hicolor/scalable/apps/orvanto.svg"

# @ORVANTO_EXEC@ becomes the executable as one quoted Exec argument: \ " ` $ escaped inside the
# quotes and % doubled (Exec's own rules), then the string escapes every value takes.
# @ORVANTO_DIR@ (Path) takes the string escapes only. awk works byte by byte and replaces with
# index/substr, so no character of the folder name means anything to it.
ORVANTO_HERE=$here awk '
  function strescape(s,    out, i, c) {
    out = ""
    for (i = 1; i <= length(s); i++) {
      c = substr(s, i, 1)
      if (c == "\\") c = "\\\\"
      else if (c == "\n") c = "\\n"
      else if (c == "\t") c = "\\t"
      else if (c == "\r") c = "\\r"
      out = out c
    }
    return out
  }
  function execquote(s,    out, i, c) {
    out = ""
    for (i = 1; i <= length(s); i++) {
      c = substr(s, i, 1)
      if (c == "\"" || c == "`" || c == "$" || c == "\\") c = "\\" c
      else if (c == "%") c = "%%"
      out = out c
    }
    return "\"" out "\""
  }
  function replace(line, key, value,    at) {
    while ((at = index(line, key)) > 0)
      line = substr(line, 1, at - 1) value substr(line, at + length(key))
    return line
  }
  BEGIN {
    here = ENVIRON["ORVANTO_HERE"]
    exec_value = strescape(execquote(here "/orvanto"))
    path_value = strescape(here)
  }
  {
    line = replace($0, "@ORVANTO_EXEC@", exec_value)
    print replace(line, "@ORVANTO_DIR@", path_value)
  }
' "$here/orvanto.desktop.in" > "$data/applications/orvanto.desktop"
chmod 644 "$data/applications/orvanto.desktop"
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database "$data/applications" || true
# A user icon folder normally has no theme index; the cache is only worth refreshing where one exists.
if [ -f "$data/icons/hicolor/index.theme" ] && command -v gtk-update-icon-cache >/dev/null 2>&1; then
  gtk-update-icon-cache -q "$data/icons/hicolor" || true
fi
echo "Orvanto registered: $data/applications/orvanto.desktop -> $here/orvanto"
