/*
 * Runs the settings window: it loads the settings file into a form, tests the connections and
 * writes the form back. The widgets hold the edits, `loaded_` holds the form as last read from the
 * file, and a difference between the two means unsaved changes. `cfg_` and `dbf_` hold the
 * settings as last read and are what `notify` passes on, so they must be refreshed before it is
 * called. The connection tests work on the form, while the probe works on the saved settings.
 */
#include "ui/dialogs/settings/settings_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "db/bekleme_clients.h"
#include "ui/dialogs/settings/settings_lookups.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/busy_cursor.h"
#include "ui/theme/theme_widgets.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The read error of a settings file that exists but could not be used.
std::optional<std::string> read_error(const config::DbSettingsFile& dbf) {
  // A failed read is recognised by its shape: an object whose one and only key is "error".
  // Settings that hold such a key beside others count as readable.
  if (!dbf.exists() || !dbf.raw || !dbf.raw->is_object()) return std::nullopt;
  auto it = dbf.raw->find("error");
  if (it == dbf.raw->end() || dbf.raw->size() != 1) return std::nullopt;
  // An error that is not a string is shown as its JSON text.
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

SettingsDialog::SettingsDialog(const Theme& theme, SettingsDeps deps, SettingsSaved on_saved, QWidget* parent)
    : QDialog(parent), theme_(theme), deps_(std::move(deps)), on_saved_(std::move(on_saved)) {
  // Runs after the caller's dependencies have been moved in, so only the gaps are filled, and with
  // the window's own copy of the theme.
  deps_.fill_defaults(theme_);
  setWindowTitle(QStringLiteral("Qorvel — Veritabanı ayarları"));
  setModal(true);
  // The widgets must exist before `load_form` writes to them.
  build();
  place_window(theme_, this, 720, 580, 520, 400, theme_.is_compact_ui());
  load_form();
}

void SettingsDialog::build() {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  Header header = make_header(theme_, this, QStringLiteral("Veritabanı ayarları"),
                              QStringLiteral("Bağlantıyı buradan kontrol edin ve kaydedin"));
  // The title's descenders need more than the strip's fixed height with some fonts.
  if (QWidget* strip = header.title->parentWidget(); strip->layout())
    strip->setFixedHeight(std::max(strip->height(), strip->layout()->sizeHint().height()));
  // Added after the height correction above, which needs the strip's own layout for its size hint.
  col->addWidget(header.frame);

  path_label_ = new QLabel(this);
  path_label_->setFont(theme_.ft(Type::mono));
  path_label_->setWordWrap(true);
  path_label_->setMaximumWidth(680);
  path_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  const int pad = theme_.space(Space::page_x);
  path_label_->setContentsMargins(pad, theme_.space(Space::xs), pad, 0);
  col->addWidget(path_label_);

  SettingsCallbacks cb;
  cb.action = [this](Action a) { act(a); };
  cb.find = [this](Finder f, TextMember m) { find(f, m); };
  cb.source_clicked = [this](bool sql, bool on) { on_source_clicked(sql, on); };
  widgets_ = build_settings_tabs(theme_, this, cb);
  col->addSpacing(theme_.space(Space::sm));
  col->addWidget(widgets_.tabs, 1);
}

void SettingsDialog::act(Action action) {
  switch (action) {
    case Action::probe: probe(); break;
    case Action::test_sql: test_sql(); break;
    case Action::test_fb: test_firebird(); break;
    case Action::reload: reload(); break;
    case Action::save: save(); break;
  }
}

void SettingsDialog::load_form() {
  // Both halves are replaced together, so `cfg_` and `dbf_` come from the same read.
  std::tie(cfg_, dbf_) = config::load_app_config(deps_.env);
  path_label_->setText(qs(dbf_.path.string()));
  widgets_.write(load_settings_form(dbf_));
  // Read back from the widgets instead of keeping the form that was written: if a widget alters a
  // value on the way in, that is not taken for an edit when the window closes.
  loaded_ = widgets_.read();
  if (auto why = read_error(dbf_)) {
    deps_.prompter->warning(this, QStringLiteral("Ayarlar"),
                            QStringLiteral("db.settings.json okunamadı (%1):\n%2\n\n"
                                           "Form varsayılan değerlerle açıldı.")
                                .arg(qs(*why), qs(dbf_.path.string())));
  }
}

void SettingsDialog::reject() {
  // Esc and the close button: edits not saved are asked about, never dropped silently.
  if (widgets_.read() != loaded_ &&
      !deps_.prompter->ask_yes_no(this, QStringLiteral("Ayarlar"),
                                  QStringLiteral("Kaydedilmemiş değişiklikler var.\n"
                                                 "Kaydetmeden kapatılsın mı? (Değişiklikler kaybolur.)")))
    return;
  QDialog::reject();
}

void SettingsDialog::notify() {
  if (on_saved_) on_saved_(cfg_, dbf_);
}

void SettingsDialog::on_source_clicked(bool sql, bool checked) {
  // The rule is applied to a copy of the form, and only the two source boxes are written back; the
  // other fields are not touched.
  SettingsForm f = widgets_.read();
  apply_source_click(f, sql, checked);
  for (FlagMember m : {&SettingsForm::sql_on, &SettingsForm::fb_on}) {
    QCheckBox* box = widgets_.check(m);
    // `setChecked` emits signals when the state changes; blocking them keeps this correction from
    // setting off the box's own handlers.
    const QSignalBlocker block(box);
    box->setChecked(f.*m);
  }
}

void SettingsDialog::set_field(TextMember field, const std::string& value) {
  // `loaded_` stays as it is, so a value filled in by a find button counts as an unsaved edit.
  widgets_.edit(field)->setText(qs(value));
}

// A file that exists but cannot be read would lose its unreadable content.
bool SettingsDialog::confirm_overwrite_unreadable() {
  // The file is read again instead of trusting `dbf_`, as it may have been damaged or repaired
  // since the form was loaded.
  const config::DbSettingsFile now = config::load_db_settings_file(deps_.env);
  const auto why = read_error(now);
  if (!why) return true;
  return deps_.prompter->ask_yes_no(
      this, QStringLiteral("Kaydet"),
      QStringLiteral("Ayar dosyası okunamadı (%1):\n%2\n\nKaydederseniz dosya bu formdaki değerlerle "
                     "yeniden yazılır; okunamayan içerik kaybolur.\nDevam edilsin mi?")
          .arg(qs(*why), qs(now.path.string())));
}

bool SettingsDialog::save() {
  // One snapshot of the form is checked and then written. A failed check, a refused overwrite or a
  // failed write returns false before `load_form`, so the user's edits stay in the form.
  const SettingsForm form = widgets_.read();
  if (auto problem = check_settings_form(form)) {
    deps_.prompter->warning(this, qs(problem->title), qs(problem->text));
    return false;
  }
  if (!confirm_overwrite_unreadable()) return false;
  try {
    config::save_db_settings(settings_payload(form), deps_.env);
  } catch (const std::exception& e) {
    deps_.prompter->error(this, QStringLiteral("Kayıt hatası"), qs(e.what()));
    return false;
  }
  // Reading the file back makes the saved values the new `loaded_` and refreshes `cfg_` and
  // `dbf_`. It must come before `notify`, which would otherwise hand out the previous settings.
  load_form();
  notify();
  deps_.prompter->info(this, QStringLiteral("Kaydedildi"),
                       QStringLiteral("Ayarlar kaydedildi.\n\n%1\n\nAna listede Yenile'ye basın.")
                           .arg(qs(dbf_.path.string())));
  return true;
}

void SettingsDialog::reload() {
  // Replaces the form's content with the file's values; the question about unsaved edits belongs
  // to closing the window.
  load_form();
  notify();
  deps_.prompter->info(this, QStringLiteral("Yüklendi"), QStringLiteral("Kayıtlı ayarlar forma alındı."));
}

void SettingsDialog::probe() {
  // The check follows whatever the answer is, and also when `save` returns false. Edits that were
  // not written are not part of what is checked.
  if (deps_.prompter->ask_yes_no(this, QStringLiteral("DB kontrol"),
                                 QStringLiteral("Kontrol kayıtlı ayarlarla yapılır.\n"
                                                "Önce kaydetmek ister misiniz?")))
    save();
  db::DbProbeResult result;
  {
    // The call blocks the window, hence the wait cursor; the block restores it before a result box
    // opens.
    BusyCursor busy;
    result = deps_.probe();
  }
  if (!result.ok) {
    deps_.prompter->error(this, QStringLiteral("DB kontrol"), qs(result.as_text()));
    return;
  }
  deps_.prompter->info(this, QStringLiteral("DB kontrol"), qs(result.as_text()));
  // Refreshes the pair for the receiver without `load_form`, so the form keeps its edits and they
  // still count as unsaved. A failed check returns earlier and notifies nobody.
  std::tie(cfg_, dbf_) = config::load_app_config(deps_.env);
  notify();
}

void SettingsDialog::test_firebird() {
  const SettingsForm form = widgets_.read();
  if (!form.fb_on) {
    deps_.prompter->warning(this, QStringLiteral("Firebird kapalı"),
                            QStringLiteral("Önce «Firebird bağlantısı açık» işaretleyin."));
    return;
  }
  if (util::trim(form.fb_database).empty()) {
    deps_.prompter->warning(this, QStringLiteral("Eksik"),
                            QStringLiteral("Database dosyası boş.\n«📂 Seç» ile .fdb seçin veya yolu yazın."));
    return;
  }
  // Built from the form, so a connection can be tried before it is saved.
  const config::FirebirdSettings fb = payload_firebird(form);
  std::pair<bool, std::string> result;
  {
    BusyCursor busy;
    // The client is a temporary that lives until the end of this statement; only the result pair
    // is kept.
    result = db::make_firebird_bekleme_client(fb, form.filter_mode)->test_connection();
  }
  const QString text = qs(firebird_test_text(fb, result.first, result.second));
  deps_.prompter->message(this, result.first ? MessageKind::info : MessageKind::error,
                          QStringLiteral("Firebird"), text);
}

void SettingsDialog::test_sql() {
  const SettingsForm form = widgets_.read();
  // Stops only when both fields are blank. With a server and no database the test goes ahead, and
  // the connection attempt gives the answer.
  if (util::trim(form.sql_server).empty() && util::trim(form.sql_database).empty()) {
    deps_.prompter->warning(this, QStringLiteral("SQL eksik"),
                            QStringLiteral("Sunucu / veritabanı boş.\n"
                                           "ERP faturası için SQL bilgilerini doldurun (bekleme Firebird olsa bile)."));
    return;
  }
  std::pair<bool, std::string> result;
  {
    BusyCursor busy;
    // A default AppConfig is passed in place of `cfg_`, so the saved settings do not mix into a
    // test of the form.
    result = db::make_sql_bekleme_client(payload_sql(form), config::AppConfig{}, form.filter_mode)
                 ->test_connection();
  }
  if (result.first) {
    deps_.prompter->info(this, QStringLiteral("SQL Server"),
                         qs(sql_test_text(result.second, form_source(form) == "firebird")));
  } else {
    deps_.prompter->error(this, QStringLiteral("SQL Server"), qs(result.second));
  }
}

}  // namespace qorvel::ui
