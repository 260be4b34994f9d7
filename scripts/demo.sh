#!/usr/bin/env bash
# The main job: builds the release programs, prepares a machine root and a data directory,
# starts the demo network's directory servers, runs one scan of the demo network with skarvo and
# prints the run's summary lines and the inventory it found. The data directory is kept: running
# the script again scans again, and the passes whose intervals have not passed are left out.
# Delete build/demo to start from nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target skarvo quenlar-reg quenlar-eventlog quenlar-net \
  quenlar-labdir quenlar-report quenlar_template_db quenlar_upgrade_scripts

bin="$PWD/build/release/bin"
demo="$PWD/build/demo"
# A copy of the demo network, so its directory servers keep their files under build/.
if [ -d "$demo/lab" ]; then "$bin/quenlar-labdir" stop "$demo/lab" >/dev/null || true; fi
mkdir -p "$demo/root" "$demo/data"
if [ ! -f "$demo/lab/lab.ini" ]; then
  rm -rf "$demo/lab"
  mkdir -p "$demo/lab"
  cp -r data/demo/lab/lab.ini data/demo/lab/domains data/demo/lab/hosts "$demo/lab/"
fi
export QUENLAR_MACHINE_ROOT="$demo/root"
# The demo network answers for its hosts; names outside it are never looked up.
export QUENLAR_LAB_DIR="$demo/lab"
export QUENLAR_NAME_LOOKUP=lab

echo "Directory servers of the demo network:"
"$bin/quenlar-labdir" start
trap '"$bin/quenlar-labdir" stop >/dev/null || true' EXIT
echo

key="HKLM\\Software\\Zorvak Software\\QuenlarServer"
"$bin/quenlar-reg" add "$key" /v DataDir /t REG_SZ /d "$demo/data" /f >/dev/null
"$bin/quenlar-reg" add "$key" /v JetDB /t REG_SZ /d "$bin/Quenlar.mdb" /f >/dev/null
if [ ! -f "$demo/data/qsr.ini" ]; then cp data/demo/qsr.ini "$demo/data/qsr.ini"; fi

# The run's own console lines go to a file; the summary below says what it did.
"$bin/skarvo" >"$demo/skarvo-console.txt"
echo "Scan run (all its lines: $demo/skarvo-console.txt, $demo/data/Skarvo.evt):"
"$bin/quenlar-eventlog" "$demo/data/Skarvo.evt" --last-run -l 5
echo
"$bin/quenlar-report" summary
