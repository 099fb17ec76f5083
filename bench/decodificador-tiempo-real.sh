#!/bin/sh
# The decoder's benchmarks measure elapsed time: the work happens in the
# decoder process, so this process's processor time is only a wait, and
# Google Benchmark, timing it, would run such a benchmark for minutes.
# 1. every benchmark of the decoder is timed in real time;
# 2. the one that used to run away (a metafile through the decoder) ends.
# Usage: decodificador-tiempo-real.sh path/to/folimatic_bench
set -u
bench="$1"
filtro='EnProceso|EnDecodificador|Sobrecoste|ArranqueDelDecodificador|CargaPdfA4'
lista=$("$bench" --benchmark_list_tests --benchmark_filter="$filtro" 2>/dev/null) || {
    echo "cannot list the benchmarks" >&2
    exit 1
}
[ -n "$lista" ] || { echo "no benchmark of the decoder" >&2; exit 1; }
sin=$(printf '%s\n' "$lista" | grep -v '/real_time$')
if [ -n "$sin" ]; then
    echo "timed by this process's processor time:" >&2
    printf '%s\n' "$sin" >&2
    exit 1
fi
# Well under the test's time limit when timed in real time (about 1 s).
"$bench" --benchmark_filter='^BM_WmfEnDecodificador' 2>&1 || exit 1
