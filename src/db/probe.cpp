/*
 * Produces a Turkish text report on whether the configured database can be reached and read. The
 * settings come first, then the driver list, the live connection test with a sample row, and last
 * a summary of the local archives. The steps append to one shared list of lines, so a probe that
 * stops early still returns what it learned, followed by a result line. Exceptions become lines
 * and an error text, and success is set only after the last step.
 */
#include "db/probe.h"

#include <algorithm>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"
#include "db/erp_client.h"
#include "db/odbc_sql.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

using Lines = std::vector<std::string>;

// Returns the trimmed text; a value of spaces alone counts as empty and shows the fallback.
std::string or_text(const std::string& value, const char* fallback) {
  std::string t = util::trim(value);
  return t.empty() ? fallback : t;
}

std::string masked(const std::string& password) {
  if (password.empty()) return "(boş)";
  // One star per character, not per byte, up to eight: 5 characters show 5 stars, 20 show 8.
  return std::string(std::min<size_t>(util::utf8_length(password), 8), '*');
}

void settings_block(const config::DbSettingsFile& dbf, Lines& out) {
  out.push_back("=== JSON (db.settings.json) ===");
  out.push_back("Dosya: " + dbf.path.string());
  out.push_back(std::string("Var mı: ") + (dbf.exists() ? "evet" : "HAYIR"));
  // The path is lowercased first, so the folder is found in whatever case it is written.
  if (dbf.is_temp_bundle() || util::to_lower(dbf.path.string()).find("\\_mei") != std::string::npos)
    out.push_back(
        "UYARI: Geçici paket klasörü (_MEI) kullanılıyor. Ayar %APPDATA%\\Qorvel\\db.settings.json olmalı.");
  out.push_back(dbf.summary());
  out.push_back("Kaynak: tek dosya (liste ve DB kontrol aynı JSON).");
  // Needs both the switch and the section itself, since the section is optional and is
  // dereferenced below.
  if (dbf.sql_enabled && dbf.sql) {
    const config::SqlSettings& s = *dbf.sql;
    out.push_back("[sql] JSON'dan:");
    out.push_back("  server=" + s.server);
    out.push_back("  database=" + s.database);
    out.push_back("  user=" + s.user);
    out.push_back("  password=" + masked(s.password));
    out.push_back("  driver=" + or_text(s.driver, "(boş → otomatik)"));
    out.push_back("  bekleme_table=" + s.bekleme_table);
    out.push_back("  sube_kodu=" + or_text(s.sube_kodu, "(tümü)"));
    out.push_back("  wolvox_db_2023=" + s.wolvox_db_2023);
  }
  if (dbf.firebird_enabled && dbf.firebird) {
    const config::FirebirdSettings& f = *dbf.firebird;
    out.push_back("[firebird] JSON'dan:");
    out.push_back("  host=" + f.host + " port=" + std::to_string(f.port));
    out.push_back("  database=" + f.database);
    out.push_back("  user=" + f.user);
    out.push_back("  bekleme_table=" + f.bekleme_table);
    out.push_back("  sube_kodu=" + or_text(f.sube_kodu, "(tümü)"));
  }
  // Unlike the two blocks above, this one is also printed when switched off, with its state in the
  // enabled field.
  if (dbf.invoice) {
    out.push_back("[invoice] JSON'dan:");
    out.push_back(std::string("  enabled=") + (dbf.invoice_enabled ? "açık" : "kapalı") + "  kapali_fatura=" +
                  (dbf.invoice->kapali_fatura ? "True" : "False") + "  kaydeden=" + dbf.invoice->kaydeden);
  }
  out.push_back("");
}

// Enabled SQL settings take precedence over the Firebird ones. A blank code gives " (şube=tümü)",
// a code of 5 gives " (şube=5)".
std::string branch_text(const config::DbSettingsFile& dbf) {
  std::string branch;
  if (dbf.sql_enabled && dbf.sql)
    branch = util::trim(dbf.sql->sube_kodu);
  else if (dbf.firebird)
    branch = util::trim(dbf.firebird->sube_kodu);
  return " (şube=" + (branch.empty() ? std::string("tümü") : branch) + ")";
}

// Steps that need the pending list; false when the probe must end here.
bool live_block(const ProbeContext& ctx, const config::AppConfig& cfg, const config::DbSettingsFile& dbf,
                DbProbeResult& r) {
  try {
    // A factory in the context replaces the real client, which lets a caller run the probe without
    // a database.
    std::unique_ptr<BeklemeClient> client =
        ctx.make_client ? ctx.make_client(cfg, dbf) : create_bekleme_client(cfg, dbf);
    auto [ok, message] = client->test_connection();
    r.lines.push_back(std::string("Test: ") + (ok ? "OK" : "HATA") + " — " + message);
    // A refused test is an ordinary outcome and not an exception; the record count stays unset and
    // the caller skips the archive section.
    if (!ok) {
      r.error = message;
      r.lines.insert(r.lines.end(), {"", "Sonuç: BAĞLANTI YOK"});
      return false;
    }
    // The cast gives null when the client is not an ErpClient, so the test of erp must come before
    // its use. Firebird clients have no ODBC driver line to show.
    if (auto* erp = dynamic_cast<ErpClient*>(client.get()); erp && !erp->is_firebird()) {
      std::string driver = erp->active_driver();
      if (!driver.empty()) r.lines.push_back("Kullanılan sürücü: " + driver);
    }
    std::vector<BeklemeRow> rows = client->list_bekleme(500);
    // The size of the list just fetched, not a separate count in the database, so a limit on the
    // fetch also limits this number.
    r.record_count = static_cast<int64_t>(rows.size());
    r.lines.push_back("Bekleme kayıt sayısı (SQL)" + branch_text(dbf) + ": " + std::to_string(rows.size()));
    // An empty list still counts as success, because the query itself worked. Returning here also
    // guarantees that min_element below finds an element to dereference.
    if (rows.empty()) {
      r.lines.push_back("(Bağlantı var ama liste boş — tablo/şube filtresi kontrol edin)");
      return true;
    }
    // Ranks a row with BLKODU 1 before all others and the rest by smallest code: 7, 1, 3 picks 1,
    // while 7, 3 picks 3.
    auto sample = std::min_element(rows.begin(), rows.end(), [](const BeklemeRow& a, const BeklemeRow& b) {
      return (a.blkodu == 1) > (b.blkodu == 1) || ((a.blkodu == 1) == (b.blkodu == 1) && a.blkodu < b.blkodu);
    });
    std::string line = "Örnek (SQL): BLKODU=" + std::to_string(sample->blkodu) + "  cari=" + sample->carikodu +
                       "  ad=" + util::utf8_left(sample->bekleme_adi, 40);
    if (sample->blkodu != 1) line += "  (BLKODU=1 listede yok — en küçük BLKODU gösterildi)";
    r.lines.push_back(line);
    return true;
  } catch (const std::exception& e) {
    r.error = e.what();
    // The exception may come after the count was stored, and a failed report must not carry one.
    r.record_count.reset();
    r.lines.insert(r.lines.end(), {std::string("Test: HATA — ") + e.what(), "", "Sonuç: BAŞARISIZ"});
    return false;
  }
}

// Takes the first six entries as they stand, so the months must arrive newest first. Seven months
// show six followed by "…"; six or fewer show no mark.
std::string newest_six(const std::vector<std::string>& months) {
  std::vector<std::string> six(months.begin(), months.begin() + std::min<size_t>(months.size(), 6));
  return util::join(six, ", ") + (months.size() > 6 ? "…" : "");
}

// Also writes the closing success line, so it has to run last and only after live_block returned
// true.
void records_block(const ProbeContext& ctx, Lines& out) {
  archive::TrailStore trails(ctx.folders);
  out.insert(out.end(), {"", "=== Aktarılanlar / arşiv ===", "Aktarım izleri (geri al): " + trails.trail_root().string()});
  std::vector<std::string> months = trails.list_months();
  if (months.empty()) {
    out.push_back("  Henüz aktarım izi yok (ERP'ye aktarınca oluşur)");
  } else {
    size_t count = 0;
    // Counts the same months that newest_six prints, which is why the total is shown with "~".
    for (size_t i = 0; i < months.size() && i < 6; ++i) count += trails.list_trails(months[i]).size();
    out.push_back("  Ay klasörleri: " + newest_six(months));
    out.push_back("  İz dosyası (son aylar): ~" + std::to_string(count));
  }
  archive::DeletedArchive deleted(ctx.folders);
  std::vector<std::string> deleted_months = deleted.list_months();
  out.push_back("Silinenler XML: " + deleted.archive_root().string());
  out.push_back("  Ay klasörleri: " + (deleted_months.empty() ? std::string("yok") : newest_six(deleted_months)));
  out.insert(out.end(), {"", "Not: Bağlantı bilgisi JSON'dan; kayıt sayısı/örnek SQL'den okunur.",
                         "     Asıl fatura Wolvox SQL'de (FATURA / FATURAHR / STOKHR).", "",
                         "Sonuç: BAŞARILI — veritabanı okunuyor."});
}

}  // namespace

std::string DbProbeResult::as_text() const { return util::join(lines, "\n"); }

DbProbeResult probe_database(const ProbeContext& ctx) {
  DbProbeResult r;
  try {
    auto [cfg, dbf] = config::load_app_config(ctx.env);
    // Written before the switches are checked, so a report about disabled sources still shows
    // which file was read and what it holds.
    settings_block(dbf, r.lines);
    if (!dbf.sql_enabled && !dbf.firebird_enabled) {
      r.error = "enabled=false";
      r.lines.insert(r.lines.end(), {"Sonuç: BAŞARISIZ", "sql.enabled veya firebird.enabled true olmalı."});
      return r;
    }
    std::string source = resolve_bekleme_source(dbf);
    r.lines.push_back("=== Canlı bağlantı (JSON değerleriyle) ===");
    r.lines.push_back("Kaynak: " + (source.empty() ? std::string("tanımsız") : source));
    // The driver list can be supplied by the context as well; without it the installed SQL Server
    // drivers are used.
    std::vector<std::string> drivers = ctx.sql_drivers ? ctx.sql_drivers() : available_sql_drivers();
    r.lines.push_back("Kurulu SQL ODBC: " + (drivers.empty() ? std::string("(bulunamadı)") : util::join(drivers, ", ")));
    if (dbf.sql_enabled && dbf.sql)
      r.lines.push_back("Tercih edilen sürücü (JSON): " + or_text(dbf.sql->driver, "(otomatik)"));
    // live_block has already added the result line and the error, so nothing more is appended
    // here.
    if (!live_block(ctx, cfg, dbf, r)) return r;
    records_block(ctx, r.lines);
    r.ok = true;
  } catch (const std::exception& e) {
    // Local folders or the settings themselves failed: still a report, never an exception.
    r.ok = false;
    // Lines collected so far are kept, and so is a record count from live_block when only the
    // archive step failed.
    r.error = e.what();
    r.lines.insert(r.lines.end(), {"", std::string("Hata: ") + e.what(), "Sonuç: BAŞARISIZ"});
  }
  return r;
}

}  // namespace qorvel::db
