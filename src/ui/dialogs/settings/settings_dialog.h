#pragma once
// "Qorvel — Veritabanı ayarları": edits db.settings.json through a form. Its
// find buttons fill fields from the live databases, its test buttons try the
// connections as the form stands, and "DB kontrol" checks the saved settings.
// Whenever it saves, reloads or checks successfully it hands the fresh
// settings pair to `on_saved`.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/db_settings.h"
#include "ui/dialogs/settings/settings_deps.h"
#include "ui/dialogs/settings/settings_form.h"
#include "ui/dialogs/settings/settings_tabs.h"
#include "ui/theme/theme.h"

class QLabel;

namespace qorvel::ui {

using SettingsSaved = std::function<void(config::AppConfig, config::DbSettingsFile)>;

class SettingsDialog final : public QDialog {
  Q_OBJECT

 public:
  SettingsDialog(const Theme& theme, SettingsDeps deps, SettingsSaved on_saved = {},
                 QWidget* parent = nullptr);

  // The buttons' commands.
  bool save();  // true when the file was written
  void reload();
  void probe();
  void test_firebird();
  void test_sql();
  void find(Finder finder, TextMember field);

  SettingsForm form() const { return widgets_.read(); }
  void set_form(const SettingsForm& form) { widgets_.write(form); }
  const SettingsWidgets& widgets() const { return widgets_; }
  QLabel* path_label() const { return path_label_; }

  // Closing with edits not saved asks first.
  void reject() override;
  const config::DbSettingsFile& dbf() const { return dbf_; }

 private:
  void build();
  void load_form();
  void notify();
  bool confirm_overwrite_unreadable();
  void on_source_clicked(bool sql, bool checked);
  void act(Action action);
  void set_field(TextMember field, const std::string& value);
  // Starts on the entry equal to `current` (trimmed), else on the first.
  std::optional<int> pick(const QString& title, const std::vector<std::string>& entries,
                          const std::string& current = {});

  // Find buttons.
  void find_servers();
  void find_databases();
  void find_sube();
  void find_kaydeden();
  struct NameLookup;
  void find_erp_names(TextMember field, const NameLookup& lookup);
  void pick_into(TextMember field, const QString& title, const char* first,
                 const std::vector<std::string>& names);
  void choose_fdb();

  Theme theme_;
  SettingsDeps deps_;
  SettingsSaved on_saved_;
  config::AppConfig cfg_;
  config::DbSettingsFile dbf_;
  SettingsWidgets widgets_;
  SettingsForm loaded_;  // the form as last loaded or saved
  QLabel* path_label_ = nullptr;
};

}  // namespace qorvel::ui
