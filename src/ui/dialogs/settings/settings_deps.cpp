/*
 * Completes the settings window's dependencies with the real database lookups, pickers and
 * folders. Each member is filled only while empty, so whatever a caller supplied stays in force.
 * The function objects hold copies of what they need and not the struct itself, which may then be
 * moved.
 */
#include "ui/dialogs/settings/settings_deps.h"

#include "db/odbc_sql.h"
#include "db/sqlserver.h"
#include "platform/platform.h"
#include "ui/dialogs/kaydeden_filter_dialog.h"
#include "ui/dialogs/settings/list_picker.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/theme.h"

namespace qorvel::ui {

void SettingsDeps::fill_defaults(const Theme& theme) {
  if (!probe) {
    // The environment is copied now; a later change to `env` does not reach this probe.
    probe = [env = env] {
      db::ProbeContext ctx;
      ctx.env = env;
      return db::probe_database(ctx);
    };
  }
  if (!discover_servers) discover_servers = [] { return db::discover_sql_servers(); };
  if (!list_databases) {
    list_databases = [](const config::SqlSettings& sql) {
      return db::SqlServerClient(sql, config::InvoiceDefaults{}).list_databases();
    };
  }
  // Theme copies: the window may outlive the caller's.
  if (!pick) {
    pick = [theme](QWidget* anchor, const QString& title, const QStringList& entries, int start_row) {
      return pick_from_list(theme, anchor, title, entries, start_row);
    };
  }
  if (!ask_kaydeden) {
    // Only the pointer is copied: `prompter` must be set before this call and outlive the window.
    ask_kaydeden = [theme, p = prompter](QWidget* parent, const std::vector<std::string>& names,
                                         const std::string& current) {
      return ask_kaydeden_filter(parent, theme, *p, names, current);
    };
  }
  if (example_dirs.empty()) example_dirs = platform::firebird_example_dirs();
  if (home.empty()) home = platform::home_dir();
}

}  // namespace qorvel::ui
