#!/usr/bin/env bash
# Builds qorvel_<version>_<arch>.deb from a Release build.
#   scripts/package.sh                     configure and build build-release, then package
#   scripts/package.sh --build-dir DIR     package what DIR already built
#   --out DIR                              where the .deb goes (default: the checkout)
# Prints the path of the package on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
SRC_DIR="$PWD"
BUILD_DIR=""
OUT_DIR="$SRC_DIR"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) BUILD_DIR="$2"; shift 2 ;;
    --out) OUT_DIR="$2"; shift 2 ;;
    *) echo "package.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done

if [ -z "$BUILD_DIR" ]; then
  BUILD_DIR="$SRC_DIR/build-release"
  cmake -S "$SRC_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQORVEL_BUILD_TESTS=OFF -DQORVEL_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
ENV_FILE="$BUILD_DIR/packaging/package.env"
[ -f "$ENV_FILE" ] || { echo "package.sh: $ENV_FILE missing: configure $BUILD_DIR first" >&2; exit 1; }
# shellcheck source=/dev/null
. "$ENV_FILE"

ARCH="$(dpkg --print-architecture)"
DEB_NAME="qorvel_${QORVEL_VERSION}_${ARCH}.deb"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/qorvel-package.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
STAGE="$WORK/root"
umask 022

DESTDIR="$STAGE" cmake --install "$BUILD_DIR" --prefix /usr --strip >/dev/null

# Manual pages and the changelog compressed the way Debian expects.
find "$STAGE/usr/share/man" -type f -name '*.1' -exec gzip -9n {} +
DOC="$STAGE/usr/share/doc/qorvel"
mkdir -p "$DOC"
install -m 0644 "$BUILD_DIR/packaging/copyright" "$DOC/copyright"
CHANGE_DATE="$(LC_ALL=C date -u -d "$QORVEL_RELEASE_DATE 12:00" -R)"
cat > "$WORK/changelog" <<CHANGELOG
qorvel ($QORVEL_VERSION) stable; urgency=medium

  * Qorvel $QORVEL_VERSION, released $QORVEL_RELEASE_DATE. The changes of every
    release are listed in the program under "Sürüm notları".

 -- $QORVEL_PACKAGE_MAINTAINER  $CHANGE_DATE
CHANGELOG
gzip -9n -c "$WORK/changelog" > "$DOC/changelog.gz"
chmod 0644 "$DOC/changelog.gz"

# Libraries the programs link come from dpkg-shlibdeps; the Firebird client is
# opened at run time, so it is named here, with the platform plugins Qt needs.
mkdir -p "$WORK/debian"
printf 'Source: qorvel\n\nPackage: qorvel\nArchitecture: any\n' > "$WORK/debian/control"
BINARIES=()
for b in $QORVEL_PROGRAMS; do BINARIES+=("$STAGE/usr/bin/$b"); done
SHLIBS="$(cd "$WORK" && dpkg-shlibdeps -O "${BINARIES[@]}" 2>"$WORK/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p')" || true
if [ -z "$SHLIBS" ]; then
  cat "$WORK/shlibdeps.log" >&2
  echo "package.sh: dpkg-shlibdeps found no libraries" >&2
  exit 1
fi

mkdir -p "$STAGE/DEBIAN"
cat > "$STAGE/DEBIAN/control" <<CONTROL
Package: qorvel
Version: $QORVEL_VERSION
Architecture: $ARCH
Maintainer: $QORVEL_PACKAGE_MAINTAINER
Installed-Size: $(du -sk --exclude=DEBIAN "$STAGE" | cut -f1)
Depends: $SHLIBS, libfbclient2, qt6-qpa-plugins
Recommends: firebird3.0-server-core, qt6-translations-l10n
Suggests: tdsodbc
Section: misc
Priority: optional
Homepage: $QORVEL_WEBSITE_URL/
Description: turn pending point-of-sale sales into ERP sales invoices
 Qorvel is a desktop program for the staff of a store. It reads the sales
 that the point of sale keeps pending from the store's database (a Firebird
 file, or Microsoft SQL Server over ODBC), shows them, and turns the ones the
 user picks into ERP sales invoices, one transaction each.
 .
 Every invoice it creates leaves a local trail, so it can be checked,
 repaired or undone later. The interface is in Turkish.
 .
 A local Firebird file needs the embedded engine (firebird3.0-server-core);
 SQL Server needs an ODBC driver such as FreeTDS (tdsodbc).
CONTROL
(cd "$STAGE" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$STAGE/DEBIAN/md5sums"
chmod 0644 "$STAGE/DEBIAN/control" "$STAGE/DEBIAN/md5sums"

mkdir -p "$OUT_DIR"
SOURCE_DATE_EPOCH="$(date -u -d "$QORVEL_RELEASE_DATE 12:00" +%s)" \
  dpkg-deb --root-owner-group -Zxz --build "$STAGE" "$OUT_DIR/$DEB_NAME" >/dev/null
echo "$(cd "$OUT_DIR" && pwd)/$DEB_NAME"
