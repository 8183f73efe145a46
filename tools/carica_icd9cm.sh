#!/usr/bin/env bash
# Replaces the ICD-9-CM classification of an archive with the complete list
# a practice supplies (see data/README.md, section "ICD-9-CM").
#
# Usage: tools/carica_icd9cm.sh <Standards.mdb | cartella dell'archivio> <elenco.csv>
#
# Builds the tool into ./build (or $BUILD_DIR) when needed. Close the program
# first: the archive is changed in one transaction, all or nothing.
set -euo pipefail
repo_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="${BUILD_DIR:-$repo_dir/build}"
if [ $# -ne 2 ]; then
  echo "Uso: $0 <Standards.mdb | cartella dell'archivio> <elenco.csv>" >&2
  exit 2
fi
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$repo_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$build_dir" --target carica_icd9cm >&2
exec "$build_dir/core/carica_icd9cm" "$1" "$2"
