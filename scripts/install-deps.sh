#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent and non-interactive: apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-qpa-plugins libgl-dev qt6-translations-l10n
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  unixodbc unixodbc-dev odbcinst tdsodbc libsqliteodbc
  libssl-dev nlohmann-json3-dev libpugixml-dev libicu-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fontconfig fonts-dejavu-core fonts-noto-color-emoji
  python3 locales
  librsvg2-bin dpkg-dev lintian desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# FreeTDS must be known to the driver manager as a SQL Server driver.
if command -v odbcinst >/dev/null 2>&1; then
  if ! odbcinst -q -d 2>/dev/null | grep -qi '^\[FreeTDS\]'; then
    if [ -f /usr/share/tdsodbc/odbcinst.ini ]; then
      $SUDO odbcinst -i -d -f /usr/share/tdsodbc/odbcinst.ini >/dev/null
    fi
  fi
fi
# Store machines run a Turkish locale, and the tests run there too.
if ! locale -a 2>/dev/null | grep -qix 'tr_TR\.utf-\?8'; then
  echo "install-deps: generating tr_TR.UTF-8"
  if grep -q '^# *tr_TR\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    $SUDO sed -i 's/^# *\(tr_TR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^tr_TR\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'tr_TR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
fi
exit 0
