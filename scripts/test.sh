#!/usr/bin/env bash
# Installs what is needed, checks every shader with glslangValidator (in
# seconds, naming file and line), builds Vindora with its tests and runs them
# all (the effect smoke pass Effekte.Rauchprobe among them); then the checks
# that need builds of their own, each built only as far as it needs and
# through the shared ccache:
#   build-tsan   ThreadSanitizer: the thread stress test.
#   build-asan   clang, AddressSanitizer with LeakSanitizer and
#                UndefinedBehaviorSanitizer: the whole test suite, device and
#                scenario tests included; then the three fuzz targets for
#                FUZZ_SEKUNDEN seconds each (default 60), side by side.
#   build-rtsan  clang, RealtimeSanitizer: the render and input paths with
#                five tracks and every host operation.
# Every step prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
fuzzSekunden=${FUZZ_SEKUNDEN:-60}
beginn=$SECONDS

schritt() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  echo "== $name: $((SECONDS - start)) s (bisher $((SECONDS - beginn)) s)"
}

schritt "Shader prüfen" cmake -DMODUS=pruefen -DQUELLWURZEL="$PWD/src" -DARBEIT="$PWD/build-shaderpruefung" \
  -P cmake/ShaderWerkzeug.cmake
schritt "Bauen" bash -c "cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j$jobs"
schritt "Tests" ctest --test-dir build --output-on-failure -j"$jobs"

schritt "ThreadSanitizer bauen" bash -c "cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDORA_TSAN=ON \
  -DVINDORA_BENCH=OFF && cmake --build build-tsan -j$jobs --target ton_stress"
schritt "ThreadSanitizer" ctest --test-dir build-tsan --output-on-failure -R '^TonmaschineStress\.'

# The sanitizers name functions in their reports and suppressions.
symbolisierer=/usr/lib/llvm-22/bin/llvm-symbolizer
export ASAN_SYMBOLIZER_PATH=$symbolisierer
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

schritt "Adress-/Undefiniert-Sanitizer bauen" bash -c "CC=clang-22 CXX=clang++-22 cmake -S . -B build-asan \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDORA_ASAN=ON -DVINDORA_FUZZ=ON -DVINDORA_BENCH=OFF \
  && cmake --build build-asan -j$jobs"
# Timing-bound cases run several times slower under the sanitizers and may
# miss on a busy machine: a failing case gets a second run. A sanitizer
# report fails the step even when the second run passes.
asanStatus=0
schritt "Adress-/Undefiniert-Sanitizer" ctest --test-dir build-asan --output-on-failure -j"$jobs" \
  --repeat until-pass:2 || asanStatus=$?
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer' \
  build-asan/Testing/Temporary/LastTest.log; then
  echo "Sanitizer-Meldungen in build-asan/Testing/Temporary/LastTest.log:" >&2
  grep -nE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer' \
    build-asan/Testing/Temporary/LastTest.log | head -20 >&2
  asanStatus=1
fi
[ "$asanStatus" -eq 0 ]

fuzzen() {
  local status=0 pids=() ziel
  for ziel in wav import set; do
    tests/fuzz/laufen.sh "$ziel" "$fuzzSekunden" build-asan &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  return "$status"
}
schritt "Fuzzen" fuzzen

schritt "Echtzeit-Sanitizer bauen" bash -c "CC=clang-22 CXX=clang++-22 cmake -S . -B build-rtsan \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDORA_RTSAN=ON -DVINDORA_BENCH=OFF \
  && cmake --build build-rtsan -j$jobs --target echtzeit_tests"
schritt "Echtzeit-Sanitizer" ctest --test-dir build-rtsan --output-on-failure -R '^Echtzeit\.'
echo "== Alles: $((SECONDS - beginn)) s"
