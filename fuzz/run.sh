#!/bin/sh
# Builds the fuzz targets with clang and runs them: the receive-loop target for the
# given number of seconds (default 60), seeded from the real captures; then the
# settings reader and the calibration-file reader for 20 s each (at most as long),
# seeded from seeds/. Findings are written to build-fuzz/findings.
set -eu
seconds=${1:-60}
file_seconds=${ORTLUX_FILE_FUZZ_SECONDS:-20}
if [ "$seconds" -lt "$file_seconds" ]; then file_seconds=$seconds; fi
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORTLUX_FUZZ=ON -DORTLUX_QT=OFF -DORTLUX_BENCH=OFF -DORTLUX_TESTS=ON >/dev/null
ninja -C "$build" -j4 pass_fuzz pass_fuzz_seeds settings_fuzz calibration_fuzz
rm -rf "$build/corpus"
mkdir -p "$build/corpus" "$build/findings"
"$build/fuzz/pass_fuzz_seeds" "$build/corpus"
"$build/fuzz/pass_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/findings/" "$build/corpus"

# A line may be longer than the readers' bound: inputs up to 40 000 bytes.
for reader in settings calibration; do
  corpus="$build/corpus-$reader"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$root/fuzz/seeds/$reader/"* "$corpus/"
  "$build/fuzz/${reader}_fuzz" -max_total_time="$file_seconds" -max_len=40000 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$reader-" "$corpus"
done
