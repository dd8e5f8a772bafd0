/*
 * Turns the configuration into checked settings and those into database clients, with each failure
 * handled here raised as a kUsage error. Subcommands call load_settings() first and pass its
 * result to the client makers.
 */
#include "cli/context.h"

#include <filesystem>

#include "transfer/erp_choice.h"

namespace qorvel::cli {

// The checks run from the general to the particular, so the message names the first cause:
// unreadable, missing, broken, then without a source.
Settings load_settings(const Context& ctx) {
  auto [cfg, dbf] = config::load_app_config(ctx.env);
  if (dbf.read_error) throw CliError(kUsage, "Ayar dosyası okunamadı: " + dbf.path.string() + " (" + *dbf.read_error + ")");
  std::error_code ec;
  // With the error_code form a failed lookup counts as missing and does not throw.
  if (!std::filesystem::exists(dbf.path, ec)) throw CliError(kUsage, "Ayar dosyası bulunamadı: " + dbf.path.string());
  if (dbf.raw && dbf.raw->contains("error"))
    throw CliError(kUsage, "Ayar dosyası bozuk: " + dbf.path.string() + " (" + dbf.raw->value("error", "") + ")");
  if (dbf.bekleme_source().empty())
    throw CliError(kUsage, "Ayar dosyasında bekleme kaynağı yok (bekleme_source=\"sql\" veya firebird): " +
                               dbf.path.string());
  return {std::move(cfg), std::move(dbf)};
}

std::unique_ptr<db::BeklemeClient> bekleme_client(const Settings& s) {
  try {
    return db::create_bekleme_client(s.cfg, s.dbf);
  } catch (const std::exception& e) {
    throw CliError(kUsage, e.what());
  }
}

std::unique_ptr<db::ErpClient> erp_client(const Settings& s) {
  try {
    return transfer::erp_client_or_raise(s.cfg, s.dbf);
  } catch (const std::exception& e) {
    throw CliError(kUsage, e.what());
  }
}

}  // namespace qorvel::cli
