#!/usr/bin/env bash
# Draws the code rain's glyph atlas anew (DejaVu Sans Mono Bold through Qt)
# into src/effekte/gemischt/glyphenatlas.pgm. Run only on purpose; review
# the picture before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target gm_glyphenatlas -j"$(nproc)"
build/src/effekte/gemischt/gm_glyphenatlas src/effekte/gemischt/glyphenatlas.pgm
git status --short src/effekte/gemischt/glyphenatlas.pgm
