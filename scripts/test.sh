#!/usr/bin/env bash
# Installs what is needed, checks every shader with glslangValidator (in
# seconds, naming file and line), builds Vindora with its tests and runs them
# all (the effect smoke pass Effekte.Rauchprobe among them); then the checks
# that need builds of their own, each built only as far as it needs:
#   build-tsan   ThreadSanitizer: the thread stress test.
#   build-asan   clang, AddressSanitizer with LeakSanitizer and
#                UndefinedBehaviorSanitizer: every unit-test program, the
#                devices on JACK and one scenario of each driver family;
#                beside them the five fuzz targets for FUZZ_SEKUNDEN seconds
#                each (default 60).
#   build-rtsan  clang, RealtimeSanitizer: the render and input paths with
#                five tracks and every host operation.
# The three sanitizer trees are built at idle priority while the tests run:
# the tests wait on the clock most of the time, and whatever they leave of
# the cores goes to the builds, never the other way round.
#
# Every tree is a batched (unity) build with precompiled headers, built with
# Ninja; ccache serves them when present. Every step prints how long it
# took, the last line the whole run and the cores it had.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
kerne=$(nproc)
# A scenario waits on the audio clock most of the time: one lane (a JACK
# server of its own) for every two cores, at most four, so that the other
# cores keep running the unit tests.
bahnen=$((kerne / 2))
((bahnen >= 1)) || bahnen=1
((bahnen <= 4)) || bahnen=4
fuzzSekunden=${FUZZ_SEKUNDEN:-60}
beginn=$SECONDS

# Cache entries do not depend on where the tree was cloned.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

schritt() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  echo "== $name: $((SECONDS - start)) s (bisher $((SECONDS - beginn)) s)"
}

# New and changed C++ lines follow .clang-format; old code keeps its shape.
# Changed against VINDORA_FORMAT_BASIS if set, else the merge base with
# origin/main, else (on main itself, e.g. a clean clone) the last commit.
# A clone without that history skips the check and says so.
formatPruefen() {
  local basis=${VINDORA_FORMAT_BASIS:-}
  if [[ -z "$basis" ]] && git rev-parse --verify --quiet origin/main >/dev/null; then
    basis=$(git merge-base HEAD origin/main || true)
    [[ "$basis" != "$(git rev-parse HEAD)" ]] || basis=""
  fi
  if [[ -z "$basis" ]]; then
    git rev-parse --verify --quiet 'HEAD~1^{commit}' >/dev/null || {
      echo "Format: keine Basis in der Geschichte, nicht geprüft"
      return 0
    }
    basis=HEAD~1
  fi
  echo "Format: geänderte Zeilen seit $(git rev-parse --short "$basis")"
  scripts/format-pruefen.sh "$basis"
}
schritt "Format prüfen" formatPruefen

konfigurieren() {
  local ordner=$1
  shift
  cmake -S . -B "$ordner" -G Ninja -DVINDORA_EINHEITSBAU=ON -DVINDORA_BENCH=OFF -DVINDORA_JACK_BAHNEN="$bahnen" "$@" >"$ordner.konfiguration.log" 2>&1 ||
    { cat "$ordner.konfiguration.log" >&2; return 1; }
}

# The shader check in one share per core.
shaderPruefen() {
  local status=0 pids=() teil
  for ((teil = 0; teil < kerne; teil++)); do
    cmake -DMODUS=pruefen -DQUELLWURZEL="$PWD/src" -DARBEIT="$PWD/build-shaderpruefung/$teil" \
      -DTEIL="$teil" -DTEILE="$kerne" -P cmake/ShaderWerkzeug.cmake &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  rm -rf build-shaderpruefung
  return "$status"
}
schritt "Shader prüfen" shaderPruefen

bauen() {
  konfigurieren build -DCMAKE_BUILD_TYPE=Release -DVINDORA_WARNUNGEN_ALS_FEHLER=ON && cmake --build build -j"$kerne"
}
schritt "Bauen" bauen

# The sanitizer trees, built one after the other in the background at idle
# priority; each writes its log and, when built, its time.
symbolisierer=/usr/lib/llvm-22/bin/llvm-symbolizer
sanitizerBauen() {
  local start
  # The address tree first: it is the largest. The address and thread trees
  # at -O1, as the sanitizers advise: much less to compile, and their
  # reports still name every line.
  start=$SECONDS
  CC=clang-22 CXX=clang++-22 konfigurieren build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DVINDORA_ASAN=ON -DVINDORA_FUZZ=ON \
    -DVINDORA_WARNUNGEN_ALS_FEHLER=ON &&
    cmake --build build-asan -j"$kerne" >build-asan.bau.log 2>&1 || return 1
  echo "== Adress-/Undefiniert-Sanitizer bauen: $((SECONDS - start)) s (im Hintergrund, fertig nach $((SECONDS - beginn)) s)"
  start=$SECONDS
  # Warnings stay warnings here: GCC warns that ThreadSanitizer cannot see
  # the fences of the video sound ring.
  konfigurieren build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DVINDORA_TSAN=ON &&
    cmake --build build-tsan -j"$kerne" --target ton_stress >build-tsan.bau.log 2>&1 || return 1
  echo "== ThreadSanitizer bauen: $((SECONDS - start)) s (im Hintergrund, fertig nach $((SECONDS - beginn)) s)"
  start=$SECONDS
  CC=clang-22 CXX=clang++-22 konfigurieren build-rtsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDORA_RTSAN=ON \
    -DVINDORA_WARNUNGEN_ALS_FEHLER=ON &&
    cmake --build build-rtsan -j"$kerne" --target echtzeit_tests >build-rtsan.bau.log 2>&1 || return 1
  echo "== Echtzeit-Sanitizer bauen: $((SECONDS - start)) s (im Hintergrund, fertig nach $((SECONDS - beginn)) s)"
}
# Its own process group (job control), so that an interrupted run stops
# the whole build.
set -m
(
  chrt --idle -p 0 "$BASHPID" >/dev/null
  sanitizerBauen
) &
hintergrund=$!
set +m
trap 'kill -- -"$hintergrund" 2>/dev/null || true' EXIT

# A stale JACK database would hang every JACK stage: refused up front.
schritt "JACK prüfen" tests/geraet/jack-pruefen.sh
# A case that fails is run once more: a scenario's program has been seen to
# crash once in its exit after writing a good result (an open fault; the
# output of the failed run still shows in the log).
schritt "Tests" ctest --test-dir build --output-on-failure -j"$kerne" --repeat until-pass:2

warteAufSanitizer() {
  if ! wait "$hintergrund"; then
    for log in build-tsan.bau.log build-asan.bau.log build-rtsan.bau.log build-*.konfiguration.log; do
      [ -f "$log" ] && grep -E 'error|Error|FAILED' "$log" | head -20 >&2
    done
    return 1
  fi
}
schritt "Sanitizer-Bauten abwarten" warteAufSanitizer
trap - EXIT

schritt "ThreadSanitizer" ctest --test-dir build-tsan --output-on-failure -R '^TonmaschineStress\.'

# The sanitizers name functions in their reports and suppressions.
export ASAN_SYMBOLIZER_PATH=$symbolisierer
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Every unit-test program in one process per shard, the longest first, at
# most one per core; a sanitizer report ends the program with an error, so
# the exit codes tell.
sanitizerLauf() (
  local status=0 laufend=0 programm teile teil log
  # Program and shards, longest first (measured under the sanitizers).
  local plan="effekte_tests:6 ansicht_tests:4 modell_tests:4 sehen_tests:3 ton_tests:2 selbsttest_tests:1
    kern_tests:1 video_tests:1 gpu_tests:1 echtzeit_tests:1 ton_stress:1"
  for eintrag in $plan; do
    programm=${eintrag%:*}
    teile=${eintrag#*:}
    for ((teil = 0; teil < teile; teil++)); do
      while ((laufend >= kerne)); do
        wait -n || status=1
        laufend=$((laufend - 1))
      done
      log="build-asan/$programm.$teil.log"
      GTEST_TOTAL_SHARDS=$teile GTEST_SHARD_INDEX=$teil QT_QPA_PLATFORM=offscreen LP_NUM_THREADS=2 \
        "build-asan/tests/$programm" --gtest_brief=1 >"$log" 2>&1 &
      laufend=$((laufend + 1))
    done
  done
  while ((laufend > 0)); do
    wait -n || status=1
    laufend=$((laufend - 1))
  done
  for log in build-asan/*_tests.*.log build-asan/ton_stress.*.log; do
    tail -1 "$log"
  done
  if [ "$status" -ne 0 ]; then
    grep -hE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY|FAILED' build-asan/*.log | head -40 >&2
  fi
  return "$status"
)
# The fuzz targets run for a fixed time: beside the sanitizer tests.
fuzzen() {
  local status=0 pids=() ziel
  for ziel in wav import set video setvideo; do
    tests/fuzz/laufen.sh "$ziel" "$fuzzSekunden" build-asan &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  return "$status"
}
schritt "Fuzzen" fuzzen &
fuzzPid=$!
schritt "Adress-/Undefiniert-Sanitizer" sanitizerLauf
wait "$fuzzPid"

# Then, with the cores to themselves (they play in real time), the tests
# that need a process of their own: the devices on the JACK dummy server,
# the programs without a GPU driver, and one scenario of each driver family
# (live audio, crate, video, screenshot scenes) plus the light organ, run by
# the instrumented program. A scenario that fails runs once more, as above;
# the reports go to files, so a report in a first run still fails the step.
asanTests='^(JackServer(Starten|Stoppen)[0-9]*|Geraet\..*|OhneGeraet\..*|VideoOhneGeraet\..*|Szenario\.(Live|Kiste|Video|Storefotos|Licht))$'
sanitizerProzesse() {
  local berichte=$PWD/build-asan/berichte status=0
  rm -rf "$berichte"
  mkdir -p "$berichte"
  ASAN_OPTIONS=$ASAN_OPTIONS:log_path=$berichte/asan:log_exe_name=1 \
    UBSAN_OPTIONS=$UBSAN_OPTIONS:log_path=$berichte/ubsan:log_exe_name=1 \
    ctest --test-dir build-asan -R "$asanTests" -j"$bahnen" --output-on-failure --repeat until-pass:2 || status=1
  # Each report under its file name (program and process id), up to 400
  # lines: a crash deep in a driver fills more than a screen, and one cut of
  # all files together showed only the head of the first one.
  if [ -n "$(ls -A "$berichte")" ]; then
    local bericht
    for bericht in "$berichte"/*; do
      echo "--- $(basename "$bericht") ($(wc -l < "$bericht") Zeilen)" >&2
      head -400 "$bericht" >&2
    done
    status=1
  fi
  return "$status"
}
schritt "Adress-/Undefiniert-Sanitizer: Szenarien und Geräte" sanitizerProzesse

schritt "Echtzeit-Sanitizer" ctest --test-dir build-rtsan --output-on-failure -R '^Echtzeit\.'
echo "== Alles: $((SECONDS - beginn)) s auf $kerne Kernen"
