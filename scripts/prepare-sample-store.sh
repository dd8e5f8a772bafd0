#!/usr/bin/env bash
# On first run, creates the sample store database and a settings file that
# points at it, both inside $APPDATA/Qorvel (the sandbox of start-sandbox.sh).
# Existing files are never replaced.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-release}"
: "${APPDATA:?APPDATA must point at the sandbox application-data folder}"
APP_DIR="$APPDATA/Qorvel"
DB_FILE="$APP_DIR/ornek-magaza/WOLVOX_ORNEK.FDB"
SETTINGS="$APP_DIR/db.settings.json"
mkdir -p "$(dirname "$DB_FILE")"

if [ ! -f "$DB_FILE" ]; then
  "$BUILD_DIR/tools/qorvel-sample-db" "$DB_FILE"
fi

if [ ! -f "$SETTINGS" ]; then
  # Embedded mode (empty host) does not check the password, so none is stored.
  DB_JSON=$(printf '%s' "$DB_FILE" | sed 's/\\/\\\\/g; s/"/\\"/g')
  cat > "$SETTINGS" <<JSON
{
  "bekleme_source": "firebird",
  "bekleme_filter_mode": "sube",
  "firebird": {
    "enabled": true,
    "host": "",
    "port": 3050,
    "database": "$DB_JSON",
    "user": "SYSDBA",
    "password": "",
    "charset": "UTF8",
    "bekleme_table": "BEKLEME_LISTESI",
    "sube_kodu": "",
    "kaydeden_filter": ""
  },
  "sql": {
    "enabled": false
  },
  "invoice": {
    "enabled": true,
    "evrak_no_trg": "GR0042",
    "evrak_no_man": "MN0007",
    "depo_adi": "",
    "kaydeden": "sa",
    "kapali_fatura": true,
    "kasa_adi": "",
    "kasa_adi_man": "Manisa",
    "kasa_adi_trg": "MERKEZ KASA",
    "source_app": "whizlisatis8",
    "carihr_borc_islem_turu": 9,
    "carihr_tahsilat_islem_turu": 3,
    "blsayackodu": 22,
    "fatura_kesildi": false,
    "stok_kontrol": true
  }
}
JSON
  echo "Ayar dosyası yazıldı: $SETTINGS"
fi
