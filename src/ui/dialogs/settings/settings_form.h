#pragma once
// The settings window's values as a plain record, and the rules between that
// record and "db.settings.json": what each field shows when the window loads,
// which source the two check boxes select, what a save writes, and the checks
// that stop a save. No widget here; the window only copies values.
#include <optional>
#include <string>
#include <vector>

#include "config/db_settings.h"

namespace qorvel::ui {

// Every value of the form, as the widgets hold it (texts untrimmed).
struct SettingsForm {
  bool sql_on = false;
  bool fb_on = false;
  // Firebird connection
  std::string fb_host, fb_port, fb_database, fb_user, fb_password;
  // SQL Server connection
  std::string sql_server, sql_database, sql_user, sql_password, wolvox_db_2023, wolvox_db_2021;
  // Pending-list filter
  std::string bekleme_table;
  std::string filter_mode = "sube";  // "sube" or "kaydeden"
  std::string sube_kodu, kaydeden_filter;
  // Invoice
  bool invoice_on = false;
  std::string evrak_no_trg, evrak_no_man, kaydeden;
  std::string kasa_adi, kasa_adi_trg, kasa_adi_man, depo_adi;
  bool kapali_fatura = true;
  bool stok_kontrol = false;
  // ERP codes
  std::string source_app, carihr_borc, carihr_tahsilat, blsayackodu, driver;
  bool fatura_kesildi = false;

  bool operator==(const SettingsForm&) const = default;
};

// The form as the file shows it: parsed value, else the file's raw value of
// the key, else the field's default. Passwords come from the parsed sections
// only. Both sources checked ends with SQL cleared.
SettingsForm load_settings_form(const config::DbSettingsFile& dbf);

// The two source boxes act as a pair: checking one clears the other, clearing
// the only checked one checks it again. `sql` tells which box was clicked and
// `checked` its new state.
void apply_source_click(SettingsForm& form, bool sql, bool checked);

// "firebird", "sql" or "" by the boxes.
std::string form_source(const SettingsForm& form);

// A whole number written in the text (trimmed), or absent.
std::optional<int> whole_number(const std::string& text);

// The arguments of save_db_settings that the form stands for.
config::DbSettingsSave settings_payload(const SettingsForm& form);

// The connection sections as the clients of the find and test buttons use them.
config::FirebirdSettings payload_firebird(const SettingsForm& form);
config::SqlSettings payload_sql(const SettingsForm& form);

// A reason not to save: the warning box's title and text.
struct FormProblem {
  std::string title;
  std::string text;
};
// The first failed check of a save, in order: SQL server, SQL database, Firebird file.
std::optional<FormProblem> check_settings_form(const SettingsForm& form);

}  // namespace qorvel::ui
