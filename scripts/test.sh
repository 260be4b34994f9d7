#!/usr/bin/env bash
# Builds the test preset (AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test,
# then builds the programs holding the concurrency tests with ThreadSanitizer (preset tsan) and
# runs the tests labelled "concurrency" again under it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)"

cmake --preset tsan >/dev/null
cmake --build --preset tsan
# The tsan build preset names its targets; a program labelled "concurrency" that it misses would
# be left out silently, so compare against the full test build.
missing=0
while read -r program; do
  if [ ! -x "build/tsan/tests/$program" ]; then
    echo "test.sh: $program holds concurrency tests but the tsan build preset does not build it" >&2
    missing=1
  fi
done < <(ctest --test-dir build/test -N -V -L concurrency |
         sed -n 's|^.*Test command: \([^ ]*\).*$|\1|p' | xargs -r -n1 basename | sort -u)
((missing == 0)) || exit 1
ctest --preset tsan -j "$(nproc)"
