#!/usr/bin/env bash
# Builds the stand-alone libFuzzer build of the project-file reader the way
# this folder's CMakeLists.txt describes it (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), then runs it over the mutation loop's seed
# files and a bounded number of mutations: the build cannot break unseen, and
# the reader's round trip is checked by both sanitizers on every run.
#
#   independiente.sh FUZZ_SOURCE_DIR BUILD_DIR fuzz_proyecto_bucle RUNS
set -euo pipefail
fuente=$1 binario=$2 bucle=$3 pasadas=$4

compilador=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$compilador" ]; then
  echo "skipped: clang is not installed (scripts/install-deps installs clang-14)"
  exit 77
fi

cmake -S "$fuente" -B "$binario" -G Ninja -DCMAKE_CXX_COMPILER="$compilador" >/dev/null
cmake --build "$binario"

semillas="$binario/semillas"
rm -rf "$semillas"
"$bucle" --iteraciones 0 --semillas-en "$semillas" >/dev/null
"$binario/fuzz_proyecto_libfuzzer" -runs="$pasadas" -seed=1 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$semillas"
