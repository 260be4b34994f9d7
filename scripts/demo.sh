#!/usr/bin/env bash
# The main job: builds the release programs, prepares a machine root and a data directory,
# runs one scan of the demo network with skarvo and prints what the run logged and the demo
# network's browse lists.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target skarvo quenlar-reg quenlar-eventlog quenlar-net \
  quenlar_template_db quenlar_upgrade_scripts

bin="$PWD/build/release/bin"
demo="$PWD/build/demo"
rm -rf "$demo"
mkdir -p "$demo/root" "$demo/data"
export QUENLAR_MACHINE_ROOT="$demo/root"
# The demo network answers for its hosts; names outside it are never looked up.
export QUENLAR_LAB_DIR="$PWD/data/demo/lab"
export QUENLAR_NAME_LOOKUP=lab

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
