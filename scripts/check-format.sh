#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says; prints the files that
# are not and exits non-zero if there is any. CLANG_FORMAT names another clang-format binary.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format: $clang_format not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp')
offenders=()
for file in "${files[@]}"; do
  # A tracked file deleted in the working tree is not ours to judge.
  [ -f "$file" ] || continue
  if ! "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1; then
    offenders+=("$file")
  fi
done

if ((${#offenders[@]})); then
  echo "check-format: ${#offenders[@]} of ${#files[@]} files differ from $("$clang_format" --version):"
  printf '  %s\n' "${offenders[@]}"
  echo "Fix with: $clang_format -i <file>..."
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
