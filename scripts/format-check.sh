#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the tree differs from what clang-format makes of it.
# With --fix (or as scripts/format-fix.sh) it rewrites them instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fix=0
[[ ${1:-} == --fix ]] && fix=1

# The tree's own sources: tracked and new (not ignored) files in a checkout, else every source outside the
# build directories.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'
  else
    find app cli ports resources services sim tests widgets writer \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}

if ((fix)); then
  sources | xargs -0 -r clang-format -i
  exit 0
fi
drift=()
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || drift+=("$file")
done < <(sources)
if ((${#drift[@]})); then
  echo "format: ${#drift[@]} file(s) differ from clang-format; run scripts/format-fix.sh:" >&2
  printf '  %s\n' "${drift[@]}" >&2
  exit 1
fi
echo "format: every source matches clang-format"
