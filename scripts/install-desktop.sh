#!/usr/bin/env bash
# Puts the album maker on the user's desktop and into the application menu:
#   - the desktop shortcut       <desktop folder>/Kalvimo2017.desktop
#   - the menu shortcut          $XDG_DATA_HOME/applications/Kalvimo2017.desktop
#   - the program group          $XDG_DATA_HOME/applications/Kalvimo2017/{Kalvimo2017,Uninstaller}.desktop
#   - the icon                   $XDG_DATA_HOME/icons/hicolor/{48x48,256x256}/apps/kalvimo2017.png
# Every entry starts a program of PROGRAM_FOLDER; the Uninstaller in that
# folder removes exactly these files again. A second run changes nothing.
#
#   scripts/install-desktop.sh [PROGRAM_FOLDER]     (default: build/Kalvimo2017)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
folder=${1:-$here/../build/Kalvimo2017}

if [[ ! -d $folder ]]; then
  echo "install-desktop.sh: no program folder at $folder (build the program first)" >&2
  exit 1
fi
# The Uninstaller knows its folder with every link resolved; so must the entries.
folder=$(cd "$folder" && pwd -P)
if [[ $folder == *[[:cntrl:]]* ]]; then
  echo "install-desktop.sh: the program folder's name holds a control character: $folder" >&2
  exit 1
fi
for exe in Kalvimo2017 Uninstaller; do
  if [[ ! -f $folder/$exe || ! -x $folder/$exe ]]; then
    echo "install-desktop.sh: $folder/$exe is missing (build the targets Kalvimo2017 and Uninstaller)" >&2
    exit 1
  fi
done

home=${HOME:?install-desktop.sh: HOME is not set}
data=${XDG_DATA_HOME:-}
[[ $data == /* ]] || data=$home/.local/share
desktop=""
if command -v xdg-user-dir >/dev/null 2>&1; then
  desktop=$(timeout 3 xdg-user-dir DESKTOP 2>/dev/null || true)
fi
[[ $desktop == /* ]] || desktop=$home/Desktop
apps=$data/applications
group=$apps/Kalvimo2017
icons=$data/icons/hicolor

# One path as an Exec argument: quoted as a whole, with \ " ` $ escaped
# inside the quotes, then the file's own string escaping (\ doubled) and
# %% for a literal per cent sign.
exec_field() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//\`/\\\`}
  s=${s//\$/\\\$}
  s="\"$s\""
  s=${s//\\/\\\\}
  s=${s//%/%%}
  printf '%s' "$s"
}

entry() {  # NAME COMMENT PROGRAM
  printf '%s\n' \
    '[Desktop Entry]' \
    'Type=Application' \
    "Name=$1" \
    "Comment=$2" \
    "Exec=$(exec_field "$folder/$3")" \
    'Icon=kalvimo2017' \
    'Terminal=false' \
    'Categories=AudioVideo;Video;'
}

# Moves a freshly made file into place unless the same file is there already.
put() {  # NEW_FILE DEST MODE
  local new=$1 dest=$2 mode=$3
  chmod "$mode" "$new"
  if [[ -f $dest && ! -L $dest ]] && cmp -s "$new" "$dest"; then
    rm -f "$new"
    [[ $(stat -c %a "$dest") == "$mode" ]] || chmod "$mode" "$dest"
    echo "unchanged  $dest"
  else
    mv -f "$new" "$dest"
    echo "written    $dest"
  fi
}

write_entry() {  # DEST MODE NAME COMMENT PROGRAM
  local dest=$1 mode=$2 tmp
  mkdir -p "$(dirname "$dest")"
  tmp=$(mktemp "$dest.XXXXXX")
  entry "$3" "$4" "$5" >"$tmp"
  put "$tmp" "$dest" "$mode"
}

program_name='Kalvimo2017'
program_comment='把相片、音乐和歌词做成电子相册视频'
uninstaller_name='删除 Kalvimo'
uninstaller_comment='删除 Kalvimo2017 的快捷方式和程序组'

# Desktop launchers must be executable for file managers to start them.
write_entry "$desktop/Kalvimo2017.desktop" 755 "$program_name" "$program_comment" Kalvimo2017
write_entry "$apps/Kalvimo2017.desktop" 644 "$program_name" "$program_comment" Kalvimo2017
write_entry "$group/Kalvimo2017.desktop" 644 "$program_name" "$program_comment" Kalvimo2017
write_entry "$group/Uninstaller.desktop" 644 "$uninstaller_name" "$uninstaller_comment" Uninstaller

for size in 48 256; do
  dest=$icons/${size}x${size}/apps/kalvimo2017.png
  mkdir -p "$(dirname "$dest")"
  tmp=$(mktemp "$dest.XXXXXX")
  if ! "$folder/Uninstaller" --icon "$size" "$tmp"; then
    rm -f "$tmp"
    echo "install-desktop.sh: could not draw the $size pixel icon" >&2
    exit 1
  fi
  put "$tmp" "$dest" 644
done
