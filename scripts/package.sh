#!/usr/bin/env bash
# Builds both Windows programs and puts them, with a short user README, into
# build/veltrane-<version>.zip: a portable tool needs no installer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh win64 win32
version=$(sed -n 's/^project(veltrane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/veltrane-$version"
cp build/win64/veltrane.exe "$stage/veltrane-$version/veltrane-x64.exe"
cp build/win32/veltrane.exe "$stage/veltrane-$version/veltrane-x86.exe"
# The user's part of the README: everything before the developers' section.
sed '/^## For developers/,$d' README.md | sed 's/$/\r/' >"$stage/veltrane-$version/README.txt"
out=$root/build/veltrane-$version.zip
rm -f "$out"
(cd "$stage" && python3 -m zipfile -c "$out" "veltrane-$version")
# The programs ship stripped; their symbols stay here, beside the zip.
symbols=$root/build/veltrane-$version-symbols
rm -rf "$symbols"
mkdir -p "$symbols/x64" "$symbols/x86"
cp build/win64/veltrane.debug "$symbols/x64/veltrane.debug"
cp build/win32/veltrane.debug "$symbols/x86/veltrane.debug"
echo "package: $out"
echo "symbols: $symbols"
