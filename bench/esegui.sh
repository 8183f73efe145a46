#!/usr/bin/env bash
# Builds and runs the benchmarks, printing each figure beside its target.
# Usage: bash bench/esegui.sh            every benchmark
#        bash bench/esegui.sh NAME [ARGS] one of them (e.g. gestionepazienti 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/pacchetti.sh
BUILD_DIR="${BUILD_DIR:-build}"
tutti=($(sed -n 's/^add_executable(bench_\([a-z_]*\) .*/\1/p' bench/CMakeLists.txt))
scelti=("${tutti[@]}")
argomenti=()
if [ $# -gt 0 ]; then
  nome="${1#bench_}"
  if [[ " ${tutti[*]} " != *" $nome "* ]]; then
    echo "Benchmark \"$1\" sconosciuto. Disponibili: ${tutti[*]}" >&2
    exit 2
  fi
  scelti=("$nome")
  shift
  argomenti=("$@")
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOCUPRA_BENCH=ON >/dev/null
obiettivi=()
for b in "${scelti[@]}"; do obiettivi+=("bench_$b"); done
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target "${obiettivi[@]}"
for b in "${scelti[@]}"; do
  echo "== $b"
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/bench_$b" "${argomenti[@]}"
done
