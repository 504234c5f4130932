#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build tree and runs each one briefly.
# Usage: smoke.sh <source dir> <fuzz build dir> [seconds per target]
# Exits 77 (a skipped test) when clang++-14 or its libFuzzer runtime is missing.
set -euo pipefail
src=$1
build=$2
seconds=${3:-5}

cxx=$(command -v clang++-14 || true)
if [ -z "$cxx" ]; then
  echo "clang++-14 not found: fuzz targets skipped"
  exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "clang++-14 cannot link libFuzzer: fuzz targets skipped"
  exit 77
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" -DVERDANEL_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j2 --target fuzz_targets

export TZ=Europe/Madrid
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in quick_add recurrence csv_import leading_emoji api_answers event_lines invitation_links pull; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzz_$target for ${seconds}s"
  log="$build/fuzz_$target.log"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 "$corpus" "$src/fuzz/seeds/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|Done)' "$log" || true
done
