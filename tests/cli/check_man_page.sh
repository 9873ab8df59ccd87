#!/usr/bin/env bash
# Renders a manual page as a reader at an 80-column terminal gets it, in a UTF-8 and in the C locale's ASCII:
# fails on a groff warning and on a line past 80 columns.
set -euo pipefail
page=$1
status=0
for device in utf8 ascii; do
  warnings=$(mktemp)
  text=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -T"$device" -rLL=80n -ww -P-cbou 2>"$warnings")
  if [[ -s $warnings ]]; then
    echo "$page ($device): groff warnings:" >&2
    cat "$warnings" >&2
    status=1
  fi
  rm -f "$warnings"
  width=$(LC_ALL=C.UTF-8 wc -L <<<"$text")
  if ((width > 80)); then
    echo "$page ($device): lines past 80 columns (widest $width):" >&2
    LC_ALL=C.UTF-8 grep -n '^.\{81,\}' <<<"$text" >&2 || true
    status=1
  fi
done
exit $status
