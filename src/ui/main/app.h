#pragma once
// The main window: start-up, layout, status line, transfer button, demo mode
// and the pending list. Workflows (transfer, delete, dialogs) attach as
// controllers: they register their command with commands().set(id, ...) —
// which also enables the menu entry — show boxes through prompter(), take
// their look from theme(), report through _set_status, and hand fresh
// settings back with _on_settings_changed.
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/db_settings.h"
#include "db/rows.h"
#include "ui/main/app_deps.h"
#include "ui/main/app_rules.h"
#include "ui/main/commands.h"
#include "ui/main/pending_item.h"
#include "ui/theme/theme.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;

namespace qorvel::ui {

class CheckColumn;
class DetailController;
class Prompter;
class UpdateCheck;
struct DetailPane;
struct MainToolbar;
struct StatusBar;

class QorvelApp : public QMainWindow {
  Q_OBJECT

 public:
  explicit QorvelApp(AppDeps deps = {}, QWidget* parent = nullptr);
  ~QorvelApp() override;

  // --- shared with controllers and dialogs ---
  const Theme& theme() const { return theme_; }
  Prompter& prompter() { return *prompter_; }
  const AppDeps& deps() const { return deps_; }
  CommandTable& commands() { return commands_; }
  const config::AppConfig& cfg() const { return cfg_; }
  const config::DbSettingsFile& dbf() const { return dbf_; }
  bool demo_mode() const { return demo_mode_; }
  const std::vector<db::BeklemeRow>& rows() const { return rows_; }
  // Copies of the shown records, for a command that takes them away.
  std::vector<db::BeklemeRow> filtered() const;

  void _set_status(const QString& text, Tone tone = Tone::normal);
  void _reload_db_config();
  void _update_invoice_button();
  // Called by the settings window whenever it saves, reloads or checks.
  void _on_settings_changed(config::AppConfig cfg, config::DbSettingsFile dbf);

  // --- pending list ---
  void _refresh_list(std::optional<int64_t> select_blkodu = std::nullopt);
  // The pending-list client of the command under way (its connection kept
  // for the command); null between commands: each refresh opens its own.
  void set_command_client(db::BeklemeClient* client) { command_client_ = client; }
  void _reselect_bekleme(int64_t blkodu);
  void _apply_filter();
  void _load_rows(std::vector<db::BeklemeRow> rows);
  void _fill_tree();
  void _on_select();
  void _sync_check_column();
  void _update_selection_info();
  void _select_all_filtered();
  void _clear_selection();
  void _clear_detail();
  // Selected records in list order; the first of them.
  std::vector<db::BeklemeRow> _selected_rows() const;
  // Positions in rows_ of the selected list rows, top to bottom.
  std::vector<size_t> _selected_indices() const;
  std::optional<db::BeklemeRow> _selected_row() const;
  bool _ensure_bekleme_filter();
  void _change_kaydeden_filter();
  void _toggle_select_all();
  DetailController& detail_controller() { return *detail_ctl_; }
  // The recorder choice (choices, preselected names) → chosen names joined,
  // or absent; installed by the recorder-filter window.
  using KaydedenPrompt = std::function<std::optional<std::string>(
      const std::vector<std::string>&, const std::string&)>;
  void set_kaydeden_prompt(KaydedenPrompt prompt) { kaydeden_prompt_ = std::move(prompt); }

  // --- demo and first run ---
  void _check_first_run();
  // Status (and with `with_box` a box) for a settings file that cannot be read; false when it can.
  bool _report_unreadable_settings(bool with_box);
  void _toggle_demo();
  void _enter_demo(bool on);

  // --- settings window and database check ---
  void _open_settings();
  void _probe_db();

  // --- openers that live in the shell ---
  void _open_release_notes();
  void _open_website();
  void _open_latest_download();
  // The created-invoices window on freshly read settings; reloads the list after changes.
  void _open_faturalar();
  void _schedule_website_version_check();
  void _check_website_version();
  // Opens an address in the browser; says so when no browser could be started.
  void open_or_report(const QString& url);

  // Divider at the larger of 320 px and 38 % of the split width, moved right
  // up to 64 % when the pending list needs it to show all its columns.
  void balance_panes();

  // --- widgets, for controllers and tests ---
  QTreeWidget* tree() const { return tree_; }
  QLabel* status_label() const;
  QPushButton* invoice_button() const;
  QPushButton* delete_button() const;
  QCheckBox* demo_check() const;
  QCheckBox* hide_invoiced_check() const { return hide_invoiced_; }
  QLineEdit* search_entry() const { return search_; }
  QLabel* selection_label() const { return sel_info_; }
  QLabel* filter_label() const { return filter_info_; }
  QLabel* demo_banner() const { return demo_banner_; }
  QSplitter* splitter() const { return split_; }
  DetailPane& detail() { return *detail_; }
  const MainToolbar& toolbar() const { return *toolbar_; }
  Tone status_tone() const { return status_tone_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void set_icon();
  // First-run check and website check schedule.
  void start_up();
  void build_layout();
  QWidget* build_action_strip(QWidget* parent);
  QWidget* build_panes(QWidget* parent);
  void register_shell_commands();
  void show_demo_rows();
  void install_list_controllers();
  void set_rows(std::vector<db::BeklemeRow> rows);

  AppDeps deps_;
  db::BeklemeClient* command_client_ = nullptr;
  std::unique_ptr<Prompter> owned_prompter_;
  Prompter* prompter_ = nullptr;
  Theme theme_;
  CommandTable commands_;
  config::AppConfig cfg_;
  config::DbSettingsFile dbf_;
  // The loaded records with, position for position, what the filter and the
  // list rows read of them; replaced together by set_rows only.
  std::vector<db::BeklemeRow> rows_;
  std::vector<SearchKey> search_keys_;
  std::vector<PendingRowView> row_views_;
  std::vector<size_t> filtered_;  // positions in rows_ of the shown rows
  bool demo_mode_ = false;
  bool balanced_ = false;
  bool started_ = false;
  Tone status_tone_ = Tone::normal;
  KaydedenPrompt kaydeden_prompt_;

  std::unique_ptr<MainToolbar> toolbar_;
  std::unique_ptr<DetailPane> detail_;
  std::unique_ptr<StatusBar> status_;
  std::unique_ptr<UpdateCheck> update_check_;
  QLineEdit* search_ = nullptr;
  QCheckBox* hide_invoiced_ = nullptr;
  QLabel* sel_info_ = nullptr;
  QLabel* filter_info_ = nullptr;
  QLabel* demo_banner_ = nullptr;  // across the list while it shows the demo rows
  QSplitter* split_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  CheckColumn* checks_ = nullptr;
  DetailController* detail_ctl_ = nullptr;
};

}  // namespace qorvel::ui
