#!/usr/bin/env bash
# The main job: builds the release programs, prepares a machine root and a data directory,
# starts the demo network's directory servers, runs one scan of the demo network with skarvo and
# prints what the run logged and the demo network's browse lists.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target skarvo quenlar-reg quenlar-eventlog quenlar-net \
  quenlar-labdir quenlar_template_db quenlar_upgrade_scripts

bin="$PWD/build/release/bin"
demo="$PWD/build/demo"
# A copy of the demo network, so its directory servers keep their files under build/.
if [ -d "$demo/lab" ]; then "$bin/quenlar-labdir" stop "$demo/lab" >/dev/null || true; fi
rm -rf "$demo"
mkdir -p "$demo/root" "$demo/data" "$demo/lab"
cp -r data/demo/lab/lab.ini data/demo/lab/domains data/demo/lab/hosts "$demo/lab/"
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
cp data/demo/qsr.ini "$demo/data/qsr.ini"

"$bin/skarvo"

echo
echo "Event log $demo/data/Skarvo.evt:"
"$bin/quenlar-eventlog" "$demo/data/Skarvo.evt"

for domain in DEMO BRANCH; do
  echo
  echo "Browse list of $domain (name, platform, version, type, comment):"
  "$bin/quenlar-net" browse "$domain"
done
