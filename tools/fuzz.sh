#!/usr/bin/env bash
# Builds the libFuzzer targets in tests/fuzz/ with clang and AddressSanitizer, then runs each for
# SECONDS (default 600) on its corpus in tests/fuzz/corpus/<target>/, then shrinks that corpus back.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
out="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
flags="-Wno-unknown-warning-option -fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g -O1"

if [ ! -f "$out/build.ninja" ]; then
  CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFACTORY_DESKTOP=OFF \
    -DCMAKE_CXX_FLAGS="$flags" >/dev/null
fi
cmake --build "$out" --target platform_engine platform_services framework_analytics -- -l "$(nproc)" >&2

libs=("$out/framework/libframework_analytics.a" "$out/platform/libplatform_services.a"
  "$out/platform/libplatform_engine.a")
for src in "$root"/tests/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" _fuzz.cpp)"
  clang++ -std=c++20 -fsanitize=address,fuzzer -fno-omit-frame-pointer -g -O1 -I"$root" \
    -DGLM_FORCE_XYZW_ONLY "$src" "${libs[@]}" -lsqlite3 -lpthread -o "$out/${name}_fuzz"
done

for src in "$root"/tests/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" _fuzz.cpp)"
  corpus="$root/tests/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzz: $name for ${seconds}s"
  (cd "$out" && "./${name}_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus" \
    2>&1 | tail -n 12)
  # Keeps the committed corpus small: only the inputs that reach an edge no other input reaches.
  kept="$(mktemp -d)"
  (cd "$out" && "./${name}_fuzz" -set_cover_merge=1 -use_counters=0 "$kept" "$corpus" >/dev/null 2>&1)
  rm -rf "$corpus" && mv "$kept" "$corpus"
done
