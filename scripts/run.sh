#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
program=build/Kalvimo2017/Kalvimo2017
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
echo "No display here. The program folder is $(pwd)/build/Kalvimo2017;"
echo "on a machine without a desktop it can be tried with: xvfb-run -a $program"
