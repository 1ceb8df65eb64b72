#!/usr/bin/env bash
# Checks that the C++ lines changed since a git base follow .clang-format.
# Only changed lines are looked at: the rest of a file keeps its shape.
#
#   scripts/format-pruefen.sh <base>     e.g. origin/main, main, HEAD~3
#
# Compares the work tree (committed or not) with <base>. Exits 0 when every
# changed line is formatted, 1 with the wanted diff on stdout when not, 2 on
# a usage or tool error.
set -euo pipefail

if [[ $# -ne 1 || -z "$1" ]]; then
  echo "usage: $0 <git base>" >&2
  exit 2
fi
basis=$1

cd "$(git rev-parse --show-toplevel)"
if ! git rev-parse --verify --quiet "${basis}^{commit}" >/dev/null; then
  echo "format-pruefen: no commit '${basis}'" >&2
  exit 2
fi

diffwerkzeug=""
for k in clang-format-diff-14 /usr/share/clang/clang-format-14/clang-format-diff.py clang-format-diff; do
  if command -v "$k" >/dev/null 2>&1; then
    diffwerkzeug=$(command -v "$k")
    break
  fi
done
formatierer=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z "$diffwerkzeug" || -z "$formatierer" ]]; then
  echo "format-pruefen: clang-format 14 with clang-format-diff needed (scripts/setup.sh installs it)" >&2
  exit 2
fi

# Only our own C++ sources; the version is pinned because another
# clang-format lays out the same lines differently. A new file counts once
# git knows it (git add, or git add -N).
if ! unterschied=$(git diff -U0 --no-color --no-ext-diff "$basis" -- '*.cpp' '*.h' |
                   "$diffwerkzeug" -p1 -binary "$formatierer" -style=file); then
  echo "format-pruefen: git diff or clang-format failed" >&2
  exit 2
fi

if [[ -n "$unterschied" ]]; then
  printf '%s\n' "$unterschied"
  echo "format-pruefen: changed lines are not formatted (the diff above; clang-format-diff-14 -p1 -i applies it)" >&2
  exit 1
fi
