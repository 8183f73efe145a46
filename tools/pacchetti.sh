#!/usr/bin/env bash
# Debian 12 packages needed to build, run and test the program.
set -euo pipefail
PACCHETTI=(
  g++ cmake ninja-build ccache mold
  qt6-base-dev qt6-charts-dev qt6-multimedia-dev libqt6sql6-sqlite
  qt6-translations-l10n qt6-image-formats-plugins
  libzip-dev libsqlite3-dev sqlite3
  fonts-liberation xvfb xauth poppler-utils
  libsane-dev gstreamer1.0-plugins-good
  xorriso zip unzip
)
mancanti=()
for p in "${PACCHETTI[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || mancanti+=("$p")
done
if [ ${#mancanti[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${mancanti[@]}"
fi
