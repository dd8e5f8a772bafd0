/*
 * Turns each question of the Prompter interface into a modal Qt dialog and its outcome into a
 * plain value. Calls block until the user answers, so the dialogs can live on the stack.
 * Cancelling comes back as false or an absent value, never as an error. Message and yes/no boxes
 * are widened to fit their titles, and the pickers share one filter format and one rule for an
 * empty path.
 */
#include "ui/prompt/prompter.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <algorithm>

#include "ui/dialogs/password/new_password_dialog.h"
#include "ui/dialogs/password/password_prompt_dialog.h"
#include "ui/theme/theme.h"

namespace qorvel::ui {

namespace {

// Qt's static pickers report a cancelled dialog as an empty string; here that becomes an absent
// value, so callers need not test for empty paths.
std::optional<QString> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path;
}

// Wide enough for its title in the title bar: a short text would otherwise
// make the window manager cut the title ("S…di").
void fit_title(QMessageBox& box) {
  // A message box takes its size from its layout, so the width is forced from inside the grid
  // rather than by resizing the box.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const int width = std::max(320, box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160);
  // An invisible spacer in a new last row, spanning every column. A title 100 pixels wide gives
  // max(320, 260) = 320, one of 250 gives 410; the extra 160 leaves room beside the title text.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

// Two filters, "JSON" with "*.json" and "CSV" with "*.csv", give "JSON (*.json);;CSV (*.csv)"; no
// filters give an empty string. Both values go into one arg() call, so a "%2" inside a description
// is not replaced in turn.
QString qt_filter_text(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const auto& f : filters) parts << QStringLiteral("%1 (%2)").arg(f.description, f.patterns);
  return parts.join(QStringLiteral(";;"));
}

void QtPrompter::message(QWidget* parent, MessageKind kind, const QString& title,
                         const QString& text) {
  // Any kind other than info and warning shows the critical icon.
  const QMessageBox::Icon icon = kind == MessageKind::info      ? QMessageBox::Information
                                 : kind == MessageKind::warning ? QMessageBox::Warning
                                                                : QMessageBox::Critical;
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  fit_title(box);
  box.exec();
}

bool QtPrompter::ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                            bool default_yes) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  // Labels are set by hand, so they are Turkish even when Qt's translation file was not found.
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Evet"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Hayır"));
  box.setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
  fit_title(box);
  // Only a click on Yes, or Enter while it is the default, counts as consent; closing the box or
  // pressing Escape gives false.
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompter::ask_text(QWidget* parent, const QString& title,
                                            const QString& label, const QString& initial,
                                            bool secret) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, title, label,
                                             secret ? QLineEdit::Password : QLineEdit::Normal,
                                             initial, &ok);
  // Tests `ok` and not the text: confirming an empty field returns a present but empty string,
  // which differs from cancelling.
  if (!ok) return std::nullopt;
  return text;
}

bool QtPrompter::ask_password(QWidget* parent, const QString& title,
                              const std::function<bool(const QString&)>& accept) {
  PasswordPromptDialog dlg(installed_theme(parent), parent, title, accept);
  return dlg.exec() == QDialog::Accepted;
}

bool QtPrompter::ask_new_password(QWidget* parent, const NewPasswordSave& save) {
  NewPasswordDialog dlg(installed_theme(parent), parent, save);
  return dlg.exec() == QDialog::Accepted;
}

std::optional<QString> QtPrompter::open_file(QWidget* parent, const QString& title,
                                             const QString& start_dir,
                                             const std::vector<FileFilter>& filters) {
  return chosen(QFileDialog::getOpenFileName(parent, title, start_dir, qt_filter_text(filters)));
}

std::optional<QString> QtPrompter::save_file(QWidget* parent, const QString& title,
                                             const QString& start_path,
                                             const std::vector<FileFilter>& filters) {
  return chosen(QFileDialog::getSaveFileName(parent, title, start_path, qt_filter_text(filters)));
}

std::optional<QString> QtPrompter::pick_folder(QWidget* parent, const QString& title,
                                               const QString& start_dir) {
  return chosen(QFileDialog::getExistingDirectory(parent, title, start_dir));
}

}  // namespace qorvel::ui
