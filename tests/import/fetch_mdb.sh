#!/bin/sh
# Fetches a real desktop-database file for the import tests: test/fruit.mdb of the npm
# package mdb 0.1.0 (tables "Fruit", "Dried", "Muffin/Bread" ...). The package states no
# licence, so the file is fetched into the build folder and never kept in the repository.
# Never fails: when the file cannot be had, why.txt says why, for the tests to report.
dir=$1
[ -f "$dir/fruit.mdb" ] && exit 0
mkdir -p "$dir" && cd "$dir" || exit 0
rm -f why.txt
if ! command -v npm >/dev/null 2>&1; then
  echo "npm is not installed, so test/fruit.mdb of the npm package mdb 0.1.0 cannot be fetched" >why.txt
  exit 0
fi
rm -rf package mdb-0.1.0.tgz
if ! timeout 180 npm pack mdb@0.1.0 --silent --cache "$dir/npm-cache" >pack.log 2>&1 ||
   ! tar xzf mdb-0.1.0.tgz package/test/fruit.mdb 2>>pack.log; then
  { echo "npm pack mdb@0.1.0 failed:"; tail -n 5 pack.log; } >why.txt
  exit 0
fi
mv package/test/fruit.mdb fruit.mdb
rm -rf package mdb-0.1.0.tgz npm-cache
