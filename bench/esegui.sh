#!/usr/bin/env bash
# Builds and runs the benchmarks, printing each figure beside its target and,
# at the end, every figure of the run in one table with whether its target
# was met. Exits non-zero if a target was missed or a benchmark failed.
# Usage: bash bench/esegui.sh            every benchmark
#        bash bench/esegui.sh NAME [ARGS] one of them (e.g. gestionepazienti 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/pacchetti.sh
BUILD_DIR="${BUILD_DIR:-build}"
source tools/cache_compilatore.sh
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

# Each benchmark appends its figures to its own file (bench/Riepilogo.h),
# so that a figure is always told apart by the benchmark that took it.
misure="$(mktemp -d)"
trap 'rm -rf "$misure"' EXIT

# A benchmark that misses a target or fails must not stop the others: every
# exit code is kept for the table.
declare -A uscita
for b in "${scelti[@]}"; do
  echo "== $b"
  codice=0
  # Line-buffered, so that what a benchmark printed survives a crash and
  # its figures come out in order with its messages on stderr.
  OCUPRA_BENCH_RIEPILOGO="$misure/$b.tsv" QT_QPA_PLATFORM=offscreen \
    stdbuf -oL "$BUILD_DIR/bench/bench_$b" "${argomenti[@]}" || codice=$?
  uscita[$b]=$codice
done

# The table. Widths are counted in characters ("µs", "più"), hence the
# UTF-8 locale, and the padding is done here rather than by printf, which
# counts bytes.
export LC_ALL=C.UTF-8
righe=()
mancati=0
falliti=0
for b in "${scelti[@]}"; do
  file="$misure/$b.tsv"
  codice=${uscita[$b]}
  registrate=0
  mancate=0
  if [ -f "$file" ]; then
    while IFS=$'\t' read -r misura valore obiettivo ok; do
      registrate=$((registrate + 1))
      if [ "$ok" = 1 ]; then
        esito="rispettato"
      else
        esito="NON rispettato"
        mancate=$((mancate + 1))
      fi
      righe+=("$b"$'\t'"${misura^}"$'\t'"$valore"$'\t'"$obiettivo"$'\t'"$esito")
    done <"$file"
  fi
  mancati=$((mancati + mancate))
  # A missed target explains a non-zero exit; anything else is a failure of
  # the benchmark itself: a crash, an error before or after its figures, or
  # a run with no figure at all.
  motivo=""
  if [ "$codice" -gt 128 ]; then
    motivo="interrotto dal segnale $(kill -l $((codice - 128)) 2>/dev/null || echo $((codice - 128)))"
  elif [ "$codice" -ne 0 ] && [ "$mancate" -eq 0 ]; then
    motivo="terminato con codice $codice"
  elif [ "$registrate" -eq 0 ]; then
    motivo="nessuna misura registrata"
  fi
  if [ -n "$motivo" ]; then
    falliti=$((falliti + 1))
    righe+=("$b"$'\t'"Esecuzione del benchmark"$'\t'"$motivo"$'\t'"-"$'\t'"NON riuscito")
  fi
done

intestazione="Benchmark"$'\t'"Misura"$'\t'"Valore"$'\t'"Obiettivo"$'\t'"Esito"
larghezze=(0 0 0 0 0)
for riga in "$intestazione" "${righe[@]}"; do
  IFS=$'\t' read -r -a campi <<<"$riga"
  for i in 0 1 2 3 4; do
    if [ "${#campi[i]}" -gt "${larghezze[i]}" ]; then larghezze[i]=${#campi[i]}; fi
  done
done
stampa_riga() {
  local campi i testo=""
  IFS=$'\t' read -r -a campi <<<"$1"
  for i in 0 1 2 3; do
    testo+="${campi[i]}$(printf '%*s' $((larghezze[i] - ${#campi[i]} + 2)) '')"
  done
  echo "$testo${campi[4]}"
}
separatore=""
for i in 0 1 2 3 4; do
  separatore+="$(printf '%*s' "${larghezze[i]}" '' | tr ' ' '-')"$'\t'
done
echo
echo "== Riepilogo"
stampa_riga "$intestazione"
stampa_riga "${separatore%$'\t'}"
for riga in "${righe[@]}"; do stampa_riga "$riga"; done
echo
if [ $mancati -eq 0 ] && [ $falliti -eq 0 ]; then
  echo "Tutti gli obiettivi rispettati (${#scelti[@]} benchmark)."
  exit 0
fi
echo "Obiettivi NON rispettati: $mancati; benchmark non riusciti: $falliti (su ${#scelti[@]})."
exit 1
