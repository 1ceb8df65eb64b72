#!/usr/bin/env bash
# Installs what is needed, checks every shader with glslangValidator (in
# seconds, naming file and line), builds Vindora with its tests and runs them
# all (the effect smoke pass Effekte.Rauchprobe among them); then builds the
# thread stress test alone under ThreadSanitizer and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -DMODUS=pruefen -DQUELLWURZEL="$PWD/src" -DARBEIT="$PWD/build-shaderpruefung" -P cmake/ShaderWerkzeug.cmake
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDORA_TSAN=ON -DVINDORA_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target ton_stress
ctest --test-dir build-tsan --output-on-failure -R '^TonmaschineStress\.'
