#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into their own folder (build-san, or $BUILD_DIR)
# and runs every test, stopping a test at its first report.
#   bash tools/sanitizzatori.sh            build and run every test
#   bash tools/sanitizzatori.sh -R REGEX   only the tests ctest selects
# Not part of CI: the sanitized run costs about as much again as the build.
#
# Debug information is kept to line tables (-g1): enough for the reports'
# stack traces to name file and line, a fraction of the disk of -g.
# Leak detection stays off: Qt keeps many allocations until the process
# ends (the platform plugin, fonts, the meta-type registry) and reports them
# as leaks at exit, which would bury any leak of ours.
set -euo pipefail
cd "$(dirname "$0")/.."
radice="$(pwd)"
bash tools/pacchetti.sh
BUILD_DIR="${BUILD_DIR:-build-san}"
source tools/cache_compilatore.sh
san="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$san" -DCMAKE_C_FLAGS="$san" \
  -DCMAKE_EXE_LINKER_FLAGS="$san" -DCMAKE_SHARED_LINKER_FLAGS="$san" \
  -DOCUPRA_LIMITE_TEST=900 >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"

supp="$radice/tools/sanitizzatori"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=0:suppressions=$supp/asan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp:print_suppressions=0"
cd "$BUILD_DIR"
# Sanitized programs run several times slower: the per-test limit is raised
# (above, for every test; here for any test without one of its own).
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 -j "${JOBS:-$(nproc)}" "$@"
