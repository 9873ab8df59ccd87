#!/usr/bin/env bash
# Rewrites every C++ source of the tree with clang-format (the rules are in .clang-format).
exec "$(dirname "$0")/format-check.sh" --fix
