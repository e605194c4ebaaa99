#!/bin/sh
# Formats our C++ (every .cpp, .h and .c file git tracks) with the
# repository's .clang-format, through Debian's clang-format-14.
#   scripts/format.sh           formats every file in place
#   scripts/format.sh --check   lists the files that differ from the style; exit 1 when any does
set -eu
cd "$(dirname "$0")/.."
fmt=clang-format-14
if ! command -v "$fmt" >/dev/null 2>&1; then
  . scripts/need.sh
  need clang-format-14
fi
check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
if [ "$check" -eq 0 ]; then
  git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 -r "$fmt" -i --style=file
  exit 0
fi
differ=0
for f in $(git ls-files '*.cpp' '*.h' '*.c'); do
  if ! "$fmt" --style=file "$f" | cmp -s - "$f"; then
    echo "$f"
    differ=1
  fi
done
[ "$differ" -eq 0 ] || echo "format.sh: these files differ from .clang-format; scripts/format.sh formats them" >&2
exit "$differ"
