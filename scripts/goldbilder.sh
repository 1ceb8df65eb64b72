#!/usr/bin/env bash
# Makes the golden pictures of the effect tests anew on this machine's
# llvmpipe and records the driver beside them. Run only on purpose, after a
# change that should alter an effect's picture; review the PNGs before
# committing them. Optional argument: a gtest filter (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target effekte_tests -j"$(nproc)"
VINDORA_GOLDBILDER_NEU=1 LP_NUM_THREADS=2 build/tests/effekte_tests --gtest_filter="${1:-*}"
git status --short tests/effekte
