#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without a display
# it makes a sample album with the batch tool instead and says where it is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
folder=build/Kalvimo2017
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$folder/Kalvimo2017"
fi

echo "No display here: making a sample album with the batch tool instead."
photos=build/sample-photos
mkdir -p "$photos"
i=0
for sample in "1600x1200 plasma:skyblue-lightgreen" "1200x1600 plasma:orange-purple" \
            "1920x1080 gradient:skyblue-seagreen" "1600x1200 plasma:pink-gold" \
            "1200x1600 gradient:navy-orange" "1600x900 plasma:teal-white"; do
  i=$((i + 1))
  set -- $sample
  [ -f "$photos/photo_$i.jpg" ] || convert -size "$1" "$2" -quality 90 "$photos/photo_$i.jpg"
done
song="$folder/yinyuegeci/甜蜜蜜"
out="$(pwd)/build/sample-album.mpg"
rm -f "$out"
"$folder/kalvimo-batch" --seed 1 --photos "$photos"/photo_*.jpg --music "$song.mp3" --lrc "$song.lrc" \
  --ksc "$song.ksc" --kind DVD --out "$out" 2>build/sample-album.log
echo "The sample album is $out (its log: build/sample-album.log)."
echo "With a desktop, the program starts with: $folder/Kalvimo2017"
