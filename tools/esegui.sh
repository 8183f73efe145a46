#!/usr/bin/env bash
# Installs what is needed, builds and starts the program. Without a display
# it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/pacchetti.sh
bash tools/compila.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/core/Ocupra "$@"
else
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/core/Ocupra "$@"
fi
