#!/usr/bin/env bash
# install_tree_test.sh CMAKE BUILD_DIR SOURCE_DIR
# Installs BUILD_DIR under a temporary prefix, checks the installed layout and runs the
# installed skarvo once on the installed demo network: it must create the inventory database
# from the installed template and bring it up to the newest upgrade script's version.
set -euo pipefail
cmake_program=$1
build=$2
source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$cmake_program" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

bin="$prefix/bin"
demo="$prefix/share/quenlar/demo"
scripts_dir="upgrade/Microsoft Jet Database"
for program in skarvo quenlar-reg quenlar-eventlog quenlar-net quenlar-labgen; do
  [ -x "$bin/$program" ] || fail "program $program not installed in bin"
done
[ -f "$bin/Quenlar.mdb" ] || fail "template database Quenlar.mdb not installed in bin"
[ -f "$demo/qsr.ini" ] || fail "demo settings not installed in share/quenlar/demo"
[ -f "$demo/lab/lab.ini" ] || fail "demo network not installed in share/quenlar/demo/lab"

# Every upgrade script of the source tree, byte for byte; the newest is the version the
# probe must reach.
shopt -s nullglob
newest=-1
for script in "$source/data/$scripts_dir"/*.sql; do
  name=$(basename "$script")
  cmp -s "$script" "$bin/$scripts_dir/$name" || fail "upgrade script $name not installed"
  version=${name%.sql}
  ((version > newest)) && newest=$version
done
((newest >= 0)) || fail "no upgrade scripts in the source tree"
((failures == 0)) || exit 1

# A machine of its own: registry, locks and data directory under the work folder.
export QUENLAR_MACHINE_ROOT="$work/root"
export QUENLAR_LAB_DIR="$demo/lab"
export QUENLAR_NAME_LOOKUP=lab
data="$work/data"
mkdir -p "$QUENLAR_MACHINE_ROOT" "$data"
key="HKLM\\Software\\Zorvak Software\\QuenlarServer"
"$bin/quenlar-reg" add "$key" /v DataDir /t REG_SZ /d "$data" /f >/dev/null
"$bin/quenlar-reg" add "$key" /v JetDB /t REG_SZ /d "$bin/Quenlar.mdb" /f >/dev/null
cp "$demo/qsr.ini" "$data/qsr.ini"

# Run from a neutral folder, so nothing is found through the current directory.
(cd "$work" && "$bin/skarvo") >"$work/skarvo.out" 2>&1 ||
  { cat "$work/skarvo.out" >&2; echo "FAIL: installed skarvo exited non-zero" >&2; exit 1; }

[ -f "$data/qsr.mdb" ] || fail "skarvo did not create the inventory database qsr.mdb"
"$bin/quenlar-eventlog" "$data/Skarvo.evt" >"$work/events.txt" ||
  fail "quenlar-eventlog cannot read the event log"
for expected in "Creating Jet database : $data/qsr.mdb" \
                "Database upgrade SUCCESS to version : $newest " "End scan"; do
  grep -qF -- "$expected" "$work/events.txt" || fail "event log lacks \"$expected\""
done
if grep -qF "Database upgrade FAIL" "$work/events.txt"; then
  fail "event log reports a failed upgrade"
fi
if ((failures)); then
  cat "$work/events.txt" >&2
  exit 1
fi
echo "installed tree under a fresh prefix upgraded the database to version $newest"
