#!/usr/bin/env bash
# Checks the Debian package without installing it: its fields and contents,
# lintian, the desktop entry, the AppStream metainfo; then runs the programs
# from the unpacked tree (--version, and the window on a sample store, started
# offscreen and closed by SIGTERM).
#   scripts/check-package.sh FILE.deb [--build-dir DIR]
#   scripts/check-package.sh --build-dir DIR      packages DIR first (into a temp folder)
set -euo pipefail
cd "$(dirname "$0")/.."
DEB=""
BUILD_DIR=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) BUILD_DIR="$2"; shift 2 ;;
    *) DEB="$1"; shift ;;
  esac
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/qorvel-check.XXXXXX")"
PID=""
cleanup() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then kill -KILL "$PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

if [ -z "$DEB" ]; then
  [ -n "$BUILD_DIR" ] || fail "give a .deb or --build-dir"
  DEB="$(./scripts/package.sh --build-dir "$BUILD_DIR" --out "$WORK/out" | tail -n 1)"
fi
[ -f "$DEB" ] || fail "no package at $DEB"
echo "check-package: $DEB"

field() { dpkg-deb --field "$DEB" "$1"; }
VERSION="$(field Version)"
[ "$(field Package)" = qorvel ] || fail "Package is not qorvel"
[ "$(basename "$DEB")" = "qorvel_${VERSION}_$(field Architecture).deb" ] || fail "file name does not follow the version"
if [ -n "$BUILD_DIR" ]; then
  WANT="$(sed -n "s/^QORVEL_VERSION='\(.*\)'$/\1/p" "$BUILD_DIR/packaging/package.env")"
  [ "$VERSION" = "$WANT" ] || fail "Version $VERSION is not the project version $WANT"
fi
DEPENDS="$(field Depends)"
for dep in libfbclient2 libqt6widgets6 libodbc2 libc6 qt6-qpa-plugins; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$DEPENDS" || fail "Depends lacks $dep: $DEPENDS"
done
grep -q firebird3.0-server-core <<<"$(field Recommends)" || fail "the embedded engine is not recommended"
grep -q tdsodbc <<<"$(field Recommends) $(field Suggests)" || fail "no ODBC driver is suggested"

# Contents.
dpkg-deb --contents "$DEB" | awk '{print $6}' | sed 's|^\./|/|' > "$WORK/contents"
have() { grep -qx "$1" "$WORK/contents" || fail "package lacks $1"; }
APP_ID=tr.com.qorvel.Qorvel
have /usr/bin/qorvel
have /usr/share/applications/$APP_ID.desktop
have /usr/share/metainfo/$APP_ID.metainfo.xml
have /usr/share/icons/hicolor/scalable/apps/qorvel.svg
for size in 16 24 32 48 64 128 256; do have "/usr/share/icons/hicolor/${size}x${size}/apps/qorvel.png"; done
have /usr/share/qorvel/assets/icons/qorvel.png
have /usr/share/doc/qorvel/copyright
have /usr/share/doc/qorvel/changelog.gz
for program in $(grep '^/usr/bin/.' "$WORK/contents" | xargs -n1 basename); do
  have "/usr/share/man/man1/$program.1.gz"
done
if grep -q '^/usr/bin/qorvel-sample-db$' "$WORK/contents"; then SAMPLE=yes; else SAMPLE=no; fi
echo "check-package: programs: $(grep '^/usr/bin/.' "$WORK/contents" | xargs -n1 basename | tr '\n' ' ')"

# Debian's own checkers.
lintian --fail-on error --tag-display-limit 0 "$DEB" | tee "$WORK/lintian" || fail "lintian reports errors"
ROOT="$WORK/root"
dpkg-deb --extract "$DEB" "$ROOT"
desktop-file-validate "$ROOT/usr/share/applications/$APP_ID.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" || fail "metainfo invalid"
grep -qx "Icon=qorvel" "$ROOT/usr/share/applications/$APP_ID.desktop" || fail "menu entry without the icon"
grep -q "^Name\[tr\]\|^Comment\[tr\]" "$ROOT/usr/share/applications/$APP_ID.desktop" || fail "menu entry not in Turkish"

# The programs, run from the unpacked tree with a private application-data folder.
GOT="$("$ROOT/usr/bin/qorvel" --version)"
[ "$GOT" = "Qorvel $VERSION" ] || fail "qorvel --version said '$GOT', want 'Qorvel $VERSION'"

if [ "$SAMPLE" = yes ]; then
  export APPDATA="$WORK/appdata" FIREBIRD_LOCK="$WORK/fblock" QT_QPA_PLATFORM=offscreen
  unset QORVEL_DB_SETTINGS XDG_DATA_HOME no_proxy NO_PROXY
  # The website check must not reach the real site from a test: a proxy that
  # refuses at once makes it fail quietly.
  export https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9
  mkdir -p "$APPDATA" "$FIREBIRD_LOCK" "$WORK/store" "$WORK/cwd"
  STORE="$WORK/store/WOLVOX_ORNEK.FDB"
  "$ROOT/usr/bin/qorvel-sample-db" "$STORE" >/dev/null || fail "qorvel-sample-db could not create $STORE"
  # A settings file in the starting folder is a seed: an installed program copies
  # it into its application-data folder and from then on uses only that copy.
  printf '{"bekleme_source": "firebird", "firebird": {"enabled": true, "host": "", "database": "%s", "user": "SYSDBA"}}\n' \
    "$STORE" > "$WORK/cwd/db.settings.json"
  (cd "$WORK/cwd" && exec "$ROOT/usr/bin/qorvel") >"$WORK/window.log" 2>&1 &
  PID=$!
  SEEDED="$APPDATA/Qorvel/db.settings.json"
  # Ready when the copy exists and the store's client library is loaded: the
  # window has started reading the pending list. Bounded, not timed.
  for _ in $(seq 1 600); do
    if [ -f "$SEEDED" ] && grep -q libfbclient "/proc/$PID/maps" 2>/dev/null; then break; fi
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$PID" 2>/dev/null || { cat "$WORK/window.log" >&2; fail "the window ended on its own"; }
  [ -f "$SEEDED" ] || fail "the installed program did not use its application-data folder"
  cmp -s "$SEEDED" "$WORK/cwd/db.settings.json" || fail "the seeded settings differ from their seed"
  grep -q libfbclient "/proc/$PID/maps" || fail "the window never opened the store"
  kill -TERM "$PID"
  STATUS=0
  wait "$PID" || STATUS=$?
  PID=""
  [ "$STATUS" -eq 0 ] || { cat "$WORK/window.log" >&2; fail "the window did not close cleanly (status $STATUS)"; }
  ! grep -Ei "segmentation|abort|terminate called" "$WORK/window.log" || fail "the window log shows a crash"
fi
echo "check-package: ok ($(grep -c '^W: ' "$WORK/lintian" || true) lintian warnings)"
