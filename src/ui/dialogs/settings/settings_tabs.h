#pragma once
// The settings window's notebook: four tabs, each with its own action bar (so
// "Kaydet" is always in reach on a small screen) and its cards of labelled
// rows. Copies values between the widgets and a SettingsForm.
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/dialogs/settings/settings_form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace qorvel::ui {

class Theme;

// What a find button next to a field looks up.
enum class Finder { none, fdb, server, database, sube, kaydeden, kasa, depo };
enum class Action { probe, test_sql, test_fb, reload, save };

using TextMember = std::string SettingsForm::*;
using FlagMember = bool SettingsForm::*;

struct ActionBar {
  QPushButton* probe = nullptr;
  QPushButton* test_sql = nullptr;
  QPushButton* test_fb = nullptr;
  QPushButton* reload = nullptr;
  QPushButton* save = nullptr;
};

struct SettingsWidgets {
  QTabWidget* tabs = nullptr;
  std::vector<ActionBar> bars;  // one per tab
  std::vector<std::pair<TextMember, QLineEdit*>> edits;
  std::vector<std::pair<FlagMember, QCheckBox*>> checks;
  std::vector<std::pair<TextMember, QPushButton*>> finders;  // by the field they fill
  QComboBox* filter_mode = nullptr;     // data: "sube" / "kaydeden"
  QComboBox* fatura_kesildi = nullptr;  // data: false / true

  QLineEdit* edit(TextMember m) const;
  QCheckBox* check(FlagMember m) const;
  QPushButton* finder(TextMember m) const;

  SettingsForm read() const;
  void write(const SettingsForm& form) const;
};

struct SettingsCallbacks {
  std::function<void(Action)> action;
  std::function<void(Finder, TextMember)> find;
  // A source box was clicked by the user: (SQL box?, new state).
  std::function<void(bool, bool)> source_clicked;
};

// Builds the notebook into `parent`; compact mode stacks the action bar.
SettingsWidgets build_settings_tabs(const Theme& theme, QWidget* parent, const SettingsCallbacks& cb);

}  // namespace qorvel::ui
