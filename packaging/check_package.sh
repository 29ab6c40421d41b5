#!/usr/bin/env bash
# Builds the Debian package in BUILD_DIR and checks it as a distribution
# would: lintian without errors, the desktop entry and the AppStream data
# valid, dependencies computed; then installs it, runs both programs from
# the installed paths and removes it again. Needs root or sudo.
#
# usage: check_package.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -f "$build"/vantorel_*.deb
cmake --build "$build" --target package
debs=("$build"/vantorel_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one vantorel_<version>_<arch>.deb in $build"
deb=${debs[0]}
echo "package: $deb"

lintian --fail-on error "$deb"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/vantorel.desktop"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 libqt6svg6; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb"
version=$(/usr/bin/vantorel --version) || fail "vantorel --version failed"
[[ $version == "vantorel (Vantorel) "* ]] || fail "vantorel --version printed: $version"
# The program itself starts, loads its Qt plugins and prints a document.
[ -x /usr/bin/vantorel ] || fail "/usr/bin/vantorel is not installed"
QT_QPA_PLATFORM=offscreen timeout 60 /usr/bin/vantorel --print-to-pdf tests/data/outline-v2.vtl "$unpacked/outline.pdf" ||
  fail "the installed vantorel could not print to PDF"
[ "$(head -c 4 "$unpacked/outline.pdf")" = "%PDF" ] || fail "the installed vantorel wrote no PDF"
dump=$(/usr/bin/vantorel-tool dump tests/data/outline-v2.vtl) || fail "vantorel-tool dump failed"
[[ $dump == '{"version": 2,'* ]] || fail "vantorel-tool dump printed: ${dump:0:200}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vantorel
[ ! -e /usr/bin/vantorel ] && [ ! -e /usr/bin/vantorel-tool ] || fail "the programs are still installed after removal"
echo "PASS: package $deb"
