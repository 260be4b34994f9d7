#!/usr/bin/env bash
# Runs the scan benchmarks and says which goals they meet:
#   scan_bench at 2000 hosts (wall / CPU floor <= 1.5), the same lab with every host online (what
#   is left once no host times out), 2000 hosts with 50 ms per call (measured / ideal rate),
#   4000 hosts (wall 4000 / wall 2000 <= 2.2), and ping_pass_bench (ping pool / fping <= 1).
#
# Usage: bench/run_scan_benchmarks.sh [BUILD_DIR]
#   Without BUILD_DIR the release preset is configured and built (build/release); with it, the
#   benchmarks already built there are run. Needs root (ICMP) and fping.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ge 1 ]; then
  build="$(cd "$1" && pwd)"
else
  cmake --preset release >/dev/null
  cmake --build --preset release --target scan_bench ping_pass_bench
  build="$PWD/build/release"
fi
bin="$build/bin"
for program in scan_bench ping_pass_bench skarvo; do
  if [ ! -x "$bin/$program" ]; then
    echo "run_scan_benchmarks: $bin/$program is missing; build the release preset first" >&2
    exit 1
  fi
done

summary=()
# The figure after a label in a benchmark's output, e.g. "wall time" -> 11.76.
figure() { grep -m1 "^$2 " <<<"$1" | sed "s|^$2 *||" | awk '{print $1}'; }
# "met" or "NOT met" for "a <= b".
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "met" : "NOT met" }'; }

run() {
  local title="$1"
  shift
  echo "== $title: $*" >&2
  local output
  output="$("$@")"
  echo "$output" >&2
  echo >&2
  printf '%s' "$output"
}

out2000="$(run "2000 hosts" "$bin/scan_bench" --hosts 2000)"
ratio="$(figure "$out2000" "wall / CPU floor")"
wall2000="$(figure "$out2000" "wall time")"
summary+=("scan 2000 hosts: wall / CPU floor $ratio (goal <= 1.5: $(verdict "$ratio" 1.5))")

online="$(run "2000 hosts, all online" "$bin/scan_bench" --hosts 2000 --all-online)"
summary+=("scan 2000 hosts all online: wall / CPU floor $(figure "$online" "wall / CPU floor") (no goal; for comparison)")

delayed="$(run "2000 hosts, 50 ms per call" "$bin/scan_bench" --hosts 2000 --delay-ms 50)"
summary+=("scan 2000 hosts 50 ms per call: measured / ideal rate $(figure "$delayed" "measured / ideal")")

out4000="$(run "4000 hosts" "$bin/scan_bench" --hosts 4000)"
wall4000="$(figure "$out4000" "wall time")"
scaling="$(awk -v a="$wall4000" -v b="$wall2000" 'BEGIN { printf "%.2f", a / b }')"
summary+=("scan 4000 / 2000 hosts: wall time ratio $scaling (goal <= 2.2: $(verdict "$scaling" 2.2))")

ping="$(run "ping pass, 1000 hosts" "$bin/ping_pass_bench")"
pingRatio="$(figure "$ping" "pool / fping")"
summary+=("ping pass: pool / fping $pingRatio (goal <= 1: $(verdict "$pingRatio" 1))")

echo "Summary"
for line in "${summary[@]}"; do echo "  $line"; done
