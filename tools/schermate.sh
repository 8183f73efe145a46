#!/usr/bin/env bash
# Rewrites the pictures of the windows that the guide shows
# (data/aiuto/immagini/*.png, and the general-practice edition's own in
# data/aiuto/Clinora/immagini) from the program as it is now: builds the
# screenshot tool in the build folder (build/ unless given) and runs it on the
# offscreen platform. Commit the pictures it writes.
set -euo pipefail
radice="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$radice/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$radice" -B "$build" -G Ninja -DBUILD_TESTING=ON
fi
cmake --build "$build" --target schermate guida
cd "$build"
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$build/tools/schermate" "$radice/data/aiuto/immagini"
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$build/tools/schermate" "$radice/data/aiuto/Clinora/immagini" Clinora
