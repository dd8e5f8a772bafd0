/*
 * Fills the gaps a caller leaves in the window's dependencies with the real website, browser and
 * database functions, and keeps whatever is already set.
 */
#include "ui/main/app_deps.h"

#include "config/release_notes.h"
#include "ui/transfer/erp_choice.h"
#include "ui/dialogs/web_links.h"
#include "util/json_file.h"

namespace qorvel::ui {

void AppDeps::fill_defaults() {
  if (display_name.empty()) display_name = config::product_display_name();
  if (!fetch_remote_version) {
    fetch_remote_version = []() -> std::optional<std::string> {
      const auto record = config::fetch_latest_release(4.0);
      // No release record gives an absent version, for which the update check has nothing to
      // announce.
      if (!record) return std::nullopt;
      return util::json_str(*record, "version");
    };
  }
  if (!start_browser) start_browser = open_in_browser;
  if (!erp_client) erp_client = erp_client_or_raise;
  if (!bekleme_client) {
    bekleme_client = [](const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
      return db::create_bekleme_client(cfg, dbf);
    };
  }
}

}  // namespace qorvel::ui
