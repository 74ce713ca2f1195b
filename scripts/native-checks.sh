#!/usr/bin/env bash
# Builds the portable code natively with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build/native, runs its unit tests, then runs
# each fuzz target over its seed corpus and kept regression inputs for a fixed
# time. Any crash, leak, sanitizer report or broken check fails the script.
# Usage: scripts/native-checks.sh          HX_FUZZ_SECONDS=10 for a quick run
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=$here/build
native=$build_root/native
seconds=${HX_FUZZ_SECONDS:-60}

"$here/scripts/deps.sh" "$build_root" >/dev/null

say() { printf '[native] %s\n' "$*"; }

say "configuring and building the sanitised native build in $native"
cmake -S "$here/tests/native" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DHALVEX_JPEG_NATIVE="$build_root/deps/jpeg-native" >"$native-configure.log" 2>&1 ||
  { cat "$native-configure.log"; exit 1; }
cmake --build "$native" -j"$(nproc)" >"$native-build.log" 2>&1 || { tail -60 "$native-build.log"; exit 1; }

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

say "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
(cd "$native" && ./halvex-native-tests --gtest_brief=1) >"$native/unit.log" 2>&1 ||
  { tail -80 "$native/unit.log"; say "unit tests FAILED"; exit 1; }
tail -1 "$native/unit.log"

rm -rf "$native/corpus"
"$native/make-fuzz-seeds" "$native/corpus" >/dev/null
status=0
# The loaders' targets cap the declared picture size themselves, so the
# default memory limit holds; the kept inputs run under the same limits.
limits=(-timeout=10 -rss_limit_mb=2048)
# A fixed seed makes the short run explore the same inputs on every machine
# (a slower one explores a prefix of them), so it cannot turn red by luck;
# scripts/fuzz.sh sets HX_FUZZ_SEED=0 for fresh random runs.
seed=${HX_FUZZ_SEED:-1}
for binary in "$native"/fuzz-*; do
  [ -f "$binary" ] && [ -x "$binary" ] || continue
  target=${binary##*/fuzz-}
  work=$native/fuzzing/work/$target
  regressions=$here/tests/fuzz/regressions/$target
  # A fresh working corpus, so that every run starts from the same inputs.
  rm -rf "$work"
  mkdir -p "$work" "$native/fuzzing/artifacts/$target" "$regressions"
  log=$native/fuzzing/$target.log
  say "fuzzing $target for ${seconds}s (seeds: $(ls "$native/corpus/$target" | wc -l), regressions: $(ls "$regressions" | wc -l))"
  # The kept inputs first, one by one, so that a regression names its file.
  for input in "$regressions"/*; do
    [ -f "$input" ] || continue
    "$binary" "${limits[@]}" "$input" >"$log" 2>&1 || { tail -40 "$log"; say "regression $input FAILED"; status=1; }
  done
  # Then the timed run; the working corpus grows in the build tree only.
  if "$binary" -max_total_time="$seconds" -seed="$seed" "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$native/fuzzing/artifacts/$target/" "$work" "$native/corpus/$target" "$regressions" \
    >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    say "$target: $runs runs, working corpus $(ls "$work" | wc -l) inputs, no finding"
  else
    grep -E 'ERROR|runtime error|check failed|SUMMARY|Test unit written' "$log" | head -20
    say "$target FAILED: the input is in $native/fuzzing/artifacts/$target/"
    status=1
  fi
done
[ "$status" -eq 0 ] && say "all native checks passed" || say "native checks FAILED"
exit "$status"
