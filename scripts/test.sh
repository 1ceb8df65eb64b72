#!/usr/bin/env bash
# Installs what is needed, checks every shader with glslangValidator (in
# seconds, naming file and line), builds Vindora with its tests and runs them
# all (the effect smoke pass Effekte.Rauchprobe among them); then the checks
# that need builds of their own, each built only as far as it needs and
# through the shared ccache:
#   build-tsan   ThreadSanitizer: the thread stress test.
#   build-asan   clang, AddressSanitizer with LeakSanitizer and
#                UndefinedBehaviorSanitizer: the core, host, model, device,
#                GPU, video and vision tests; then the three fuzz targets for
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

# The side that reads untrusted files and plays them: core, host, model, the
# devices on the JACK dummy server, the GPU layer, a set's videos and the
# vision under them, and the fuzz targets. (The model already links the
# video, effect and vision libraries; the views and their scenarios would
# double this stage.)
asanZiele="kern_tests ton_tests modell_tests geraet_tests gpu_tests video_tests sehen_tests fuzz_wav fuzz_import fuzz_set fuzz_saat"
schritt "Adress-/Undefiniert-Sanitizer bauen" bash -c "CC=clang-22 CXX=clang++-22 cmake -S . -B build-asan \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDORA_ASAN=ON -DVINDORA_FUZZ=ON -DVINDORA_BENCH=OFF \
  && cmake --build build-asan -j$jobs --target $asanZiele"
# A sanitizer report ends the program with an error, so the exit codes tell.
sanitizerLauf() {
  local status=0 pids=() programm teil
  local programme="kern_tests ton_tests modell_tests gpu_tests video_tests"
  for programm in $programme; do
    QT_QPA_PLATFORM=offscreen LP_NUM_THREADS=2 "build-asan/tests/$programm" --gtest_brief=1 \
      >"build-asan/$programm.log" 2>&1 &
    pids+=($!)
  done
  # The vision tests are the longest: four shards side by side.
  for teil in 0 1 2 3; do
    GTEST_TOTAL_SHARDS=4 GTEST_SHARD_INDEX=$teil "build-asan/tests/sehen_tests" --gtest_brief=1 \
      >"build-asan/sehen_tests.$teil.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  for programm in $programme sehen_tests.0 sehen_tests.1 sehen_tests.2 sehen_tests.3; do
    tail -3 "build-asan/$programm.log"
  done
  if [ "$status" -ne 0 ]; then
    grep -hE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY|FAILED' build-asan/*_tests*.log | head -40 >&2
  fi
  ctest --test-dir build-asan --output-on-failure -R '^(JackServer|Geraet\.)' || status=1
  return "$status"
}
schritt "Adress-/Undefiniert-Sanitizer" sanitizerLauf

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
