#!/usr/bin/env bash
# Builds and runs the benchmarks, printing their figures.
# Usage: bash bench/esegui.sh [number of patients]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/pacchetti.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOCUPRA_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target bench_gestionepazienti
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/bench_gestionepazienti" "$@"
