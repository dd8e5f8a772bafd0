/*
 * Runs the main window from construction to its start-up work and shell commands. The constructor
 * fills the dependencies, reads the settings, builds the widgets and then attaches the list
 * controllers, an order that matters because the later steps use what the earlier ones made.
 * Start-up either loads the pending list or shows demo rows and schedules the settings window, and
 * it also schedules the website version check. User actions arrive through the command table. New
 * settings replace cfg_ and dbf_ together, after which the detail pane forgets its connections and
 * the transfer button is drawn again.
 */
#include "ui/main/app.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

#include "config/release_notes.h"
#include "db/bekleme.h"
#include "platform/platform.h"
#include "ui/theme/assets.h"
#include "ui/main/demo_data.h"
#include "ui/main/detail_controller.h"
#include "ui/main/detail_pane.h"
#include "ui/main/main_toolbar.h"
#include "ui/prompt/prompter.h"
#include "ui/dialogs/faturalar/faturalar_dialog.h"
#include "ui/dialogs/release_notes_dialog.h"
#include "ui/theme/theme_widgets.h"
#include "ui/theme/tree_columns.h"
#include "ui/dialogs/update_check.h"
#include "ui/dialogs/web_links.h"

namespace qorvel::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QorvelApp::QorvelApp(AppDeps deps, QWidget* parent) : QMainWindow(parent), deps_(std::move(deps)) {
  deps_.fill_defaults();
  // The rest of the window uses only the plain pointer prompter_; owned_prompter_ just keeps the
  // default one alive when the caller gave none.
  if (deps_.prompter) {
    prompter_ = deps_.prompter;
  } else {
    owned_prompter_ = std::make_unique<QtPrompter>();
    prompter_ = owned_prompter_.get();
  }
  // Set here and not in fill_defaults, as this fallback needs the window for its status line and
  // its box.
  if (!deps_.open_url) deps_.open_url = [this](const QString& url) { open_or_report(url); };
  std::tie(cfg_, dbf_) = config::load_app_config(deps_.env);
  setWindowTitle(qs(deps_.display_name) + QStringLiteral(" v") + qs(config::current_version()));
  theme_ = apply_theme(this, deps_.screen);
  place_window(theme_, this, 1180, 720, theme_.is_compact_ui() ? 720 : 800,
               theme_.is_compact_ui() ? 480 : 520, true);
  set_icon();
  register_shell_commands();
  build_layout();
  // Must follow build_layout: the controllers are given tree_, search_ and the detail pane.
  install_list_controllers();
  // With start_when_shown set, the first showEvent does this instead.
  if (!deps_.start_when_shown) start_up();
}

void QorvelApp::start_up() {
  started_ = true;
  _check_first_run();
  _schedule_website_version_check();
}

// Defined here, where the types that the header only declares are complete; the unique_ptr members
// need that to delete their objects.
QorvelApp::~QorvelApp() = default;

void QorvelApp::set_icon() {
  namespace fs = std::filesystem;
  // Tried in order: the first path that is a regular file and holds a usable picture wins. When
  // none does, the icons are left as they are.
  std::vector<std::optional<fs::path>> candidates{
      app_icon_path(), platform::executable_dir() / "qorvel.ico",
      platform::resource_dir() / "assets" / "icons" / "qorvel.ico"};
  for (const auto& path : candidates) {
    if (!path || !fs::is_regular_file(*path)) continue;
    QIcon icon(qs(path->string()));
    // A QIcon made from a file name can be non-null although nothing could be read from it, so its
    // sizes are checked as well.
    if (icon.isNull() || icon.availableSizes().isEmpty()) continue;
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    return;
  }
}

void QorvelApp::register_shell_commands() {
  commands_.set(CommandId::refresh_list, [this] { _refresh_list(); });
  commands_.set(CommandId::open_settings, [this] { _open_settings(); });
  commands_.set(CommandId::probe_db, [this] { _probe_db(); });
  commands_.set(CommandId::open_release_notes, [this] { _open_release_notes(); });
  commands_.set(CommandId::open_website, [this] { _open_website(); });
  commands_.set(CommandId::open_latest_download, [this] { _open_latest_download(); });
  commands_.set(CommandId::open_faturalar, [this] { _open_faturalar(); });
}

QLabel* QorvelApp::status_label() const { return status_->label; }
QPushButton* QorvelApp::invoice_button() const { return toolbar_->invoice_button; }
QPushButton* QorvelApp::delete_button() const { return toolbar_->delete_button; }
QCheckBox* QorvelApp::demo_check() const { return toolbar_->demo; }

void QorvelApp::_set_status(const QString& text, Tone tone) {
  status_tone_ = tone;
  const ToneColors c = tone_colors(tone);
  status_->label->setText(qs(status_text_cut(text.toStdString())));
  const QString strip_css = QStringLiteral("QFrame#status_strip { background: %1; }").arg(color_hex(c.fill));
  // Set again, the same sheet would re-style the strip at every record of a run.
  if (status_->strip->styleSheet() != strip_css) status_->strip->setStyleSheet(strip_css);
  set_label_color(status_->label, c.text);
  // Paint now: long work on this thread would otherwise hide the message.
  if (status_->strip->isVisible()) status_->strip->repaint();
}

void QorvelApp::_reload_db_config() {
  std::tie(cfg_, dbf_) = config::load_app_config(deps_.env);
  // Connections opened with the old settings must not go on serving the new ones.
  if (detail_ctl_) detail_ctl_->forget_connections();
  _update_invoice_button();
}

// Called after each change of the selection or the settings, as the text, width and variant depend
// on both: whether invoicing is enabled and how many rows are selected.
void QorvelApp::_update_invoice_button() {
  int selected = 0;
  if (tree_) selected = static_cast<int>(_selected_indices().size());
  const InvoiceButtonLook look = invoice_button_look(dbf_.invoice_enabled, selected);
  QPushButton* b = toolbar_->invoice_button;
  b->setText(qs(look.text));
  set_button_variant(b, look.active ? "primary" : "muted");
  set_button_width_chars(theme_, b, look.width_chars);
}

void QorvelApp::_on_settings_changed(config::AppConfig cfg, config::DbSettingsFile dbf) {
  cfg_ = std::move(cfg);
  dbf_ = std::move(dbf);
  if (detail_ctl_) detail_ctl_->forget_connections();
  _update_invoice_button();
  if (!demo_mode_) {
    // Reads the settings file again, so outside demo mode the pair handed over lasts only until
    // this call; in demo mode it stays in use.
    _refresh_list();
    return;
  }
  // Saving does not leave demo mode; say how to reach the real list.
  _set_status(QStringLiteral("Demo veri gösteriliyor — ayarlar yenilendi; gerçek liste için "
                             "«Demo» kutusunu kaldırın"),
              Tone::warning);
}

void QorvelApp::_enter_demo(bool on) {
  demo_mode_ = on;
  // Keeps the box in step with the flag when the code, not the user, changes the mode, for example
  // after a failed load.
  toolbar_->demo->setChecked(on);
}

void QorvelApp::show_demo_rows() {
  _load_rows(demo_rows());
  demo_banner_->show();  // after the load, which hides it for any other rows
}

bool QorvelApp::_report_unreadable_settings(bool with_box) {
  if (!dbf_.read_error) return false;
  const QString path = qs(dbf_.path.string()), why = qs(*dbf_.read_error);
  _set_status(QStringLiteral("Ayar dosyası okunamadı: %1 (%2)").arg(path, why), Tone::error);
  if (with_box)
    prompter_->error(this, QStringLiteral("Ayarlar"),
                     QStringLiteral("Ayar dosyası okunamadı:\n%1\n\n%2\n\n"
                                    "Dosyanın ve klasörünün izinlerini denetleyip programı yeniden başlatın.")
                         .arg(path, why));
  return true;
}

void QorvelApp::_check_first_run() {
  // An unreadable file is a fault to fix, not a missing configuration: no demo rows.
  if (_report_unreadable_settings(true)) return;
  // With an error code exists() does not throw; a path that cannot be examined counts as a missing
  // file.
  std::error_code ec;
  QString status;
  if (!std::filesystem::exists(dbf_.path, ec)) {
    status = QStringLiteral("db.settings.json bulunamadı: ") + qs(dbf_.path.parent_path().string());
  } else if (dbf_.bekleme_source().empty()) {
    status = QStringLiteral("Demo — db.settings.json: bekleme_source=\"sql\" veya firebird");
  } else {
    _refresh_list();
    return;
  }
  // Both a missing file and a blank source end up here. The settings window opens after
  // settings_delay_ms, 400 ms by default; with this window as the timer's context, the call is
  // dropped if the window is destroyed first.
  _enter_demo(true);
  show_demo_rows();
  _set_status(status, Tone::warning);
  QTimer::singleShot(deps_.settings_delay_ms, this,
                     [this] { commands_.run(CommandId::open_settings); });
}

void QorvelApp::_toggle_demo() {
  // The click has already changed the box, so its state is copied and not flipped.
  demo_mode_ = toolbar_->demo->isChecked();
  if (demo_mode_) {
    show_demo_rows();
    _set_status(QStringLiteral("Demo veri gösteriliyor"), Tone::warning);
  } else {
    // If this load fails, _refresh_list turns demo mode and the box on again.
    _refresh_list();
  }
}

void QorvelApp::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt can send a show event more than once. Only the first one sets the divider, so a position
  // the user chose later is kept.
  if (balanced_) return;
  balanced_ = true;
  // Runs from the event loop after this event is handled, when the splitter can have its laid-out
  // width. Balancing comes before start_up, whose boxes could otherwise hold it up.
  QTimer::singleShot(0, this, [this] {
    balance_panes();
    if (!started_) start_up();
  });
}

// Example: width 1160 and handle 6 give room 1154. If the list needs 500, or 640 with whole names,
// and the detail pane needs 480, left starts at max(320, 440, 500) = 500, grows to min(640, 674) =
// 640, and the sizes become 640 and 514. If the detail pane needs 600, left stops at 554.
void QorvelApp::balance_panes() {
  const int width = split_->width();
  if (width <= 200) return;
  const int room = width - split_->handleWidth();
  QWidget* list_pane = split_->widget(0);
  const int detail_least = tree_room_needed(detail_->product_tree, split_->widget(1));
  int left = std::max({320, width * 38 / 100, tree_room_needed(tree_, list_pane)});
  // Whole names in the list where the products keep every column in view.
  left = std::max(left, std::min(tree_room_needed(tree_, list_pane, true), room - detail_least));
  // The detail pane's need caps the list, but never below 320: with room 1154 and a need of 900
  // the cap is 320, not 254.
  left = std::min(left, std::max(320, room - detail_least));
  split_->setSizes({left, std::max(0, room - left)});
}

void QorvelApp::_schedule_website_version_check() {
  if (!config::is_public_qorvel(deps_.display_name)) return;
  QTimer::singleShot(deps_.website_check_delay_ms, this, [this] { _check_website_version(); });
}

void QorvelApp::_check_website_version() {
  // Tested again here because this method is public and can be called without the scheduling step.
  if (!config::is_public_qorvel(deps_.display_name)) return;
  // Made at the first check and then kept as a member, since its destructor drops results that are
  // still on their way.
  if (!update_check_) {
    update_check_ = std::make_unique<UpdateCheck>(this, deps_.fetch_remote_version,
                                                  [this](const QString& text) {
                                                    _set_status(text, Tone::warning);
                                                  });
  }
  update_check_->start();
}

}  // namespace qorvel::ui

namespace qorvel::ui {

void QorvelApp::_open_release_notes() {
  ReleaseNotesDialog dialog(theme_, deps_.open_url, this);
  dialog.exec();
}

void QorvelApp::open_or_report(const QString& url) {
  if (deps_.start_browser(url)) return;
  _set_status(QStringLiteral("Tarayıcı açılamadı: ") + url, Tone::warning);
  // A dialog such as the release notes may be open and hand its links to this method; the box then
  // belongs over that dialog, not behind it.
  QWidget* over = QApplication::activeModalWidget();
  prompter_->warning(over ? over : this, QStringLiteral("Web sitesi"), no_browser_text(url));
}

void QorvelApp::_open_website() { open_url(deps_.open_url, website_home_url()); }

void QorvelApp::_open_latest_download() { open_latest_download(deps_.open_url); }

}  // namespace qorvel::ui

namespace qorvel::ui {

void QorvelApp::_open_faturalar() {
  // The dialog is given cfg_ and dbf_, so they are read from the file first.
  _reload_db_config();
  FaturalarDeps deps;
  deps.folders = archive::RecordFolders{deps_.env.app_folder(), deps_.env.executable_dir};
  deps.bekleme_client = deps_.bekleme_client;
  FaturalarDialog dialog(theme_, *prompter_, this, cfg_, dbf_, [this] { if (!demo_mode_) _refresh_list(); },
                         std::move(deps));
  dialog.exec();
}

}  // namespace qorvel::ui
