#!/bin/sh
# Builds the fuzz target with clang and runs it for the given number of seconds
# (default 60), seeded from the real captures. Findings are written to build-fuzz/findings.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORTLUX_FUZZ=ON -DORTLUX_QT=OFF -DORTLUX_BENCH=OFF -DORTLUX_TESTS=ON >/dev/null
ninja -C "$build" -j4 pass_fuzz pass_fuzz_seeds
rm -rf "$build/corpus"
mkdir -p "$build/corpus" "$build/findings"
"$build/fuzz/pass_fuzz_seeds" "$build/corpus"
"$build/fuzz/pass_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/findings/" "$build/corpus"
