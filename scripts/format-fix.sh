#!/usr/bin/env bash
# Rewrites every C++ source of the tree with clang-format (the rules are in .clang-format).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The tree's own sources: git's list in a checkout, else every source outside the build directories.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    find app cli ports resources sim tests writer \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}
sources | xargs -0 -r clang-format -i
