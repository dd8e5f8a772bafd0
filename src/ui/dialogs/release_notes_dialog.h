#pragma once
// The release notes window: the whole release history as text, with links to
// the website and the latest setup file.
#include <QDialog>

#include "ui/theme/theme.h"
#include "ui/dialogs/web_links.h"

class QPlainTextEdit;
class QPushButton;

namespace qorvel::ui {

class ReleaseNotesDialog : public QDialog {
  Q_OBJECT

 public:
  ReleaseNotesDialog(const Theme& theme, UrlOpener opener, QWidget* parent);

  QPlainTextEdit* text() const { return text_; }
  QPushButton* website_button() const { return website_; }
  QPushButton* latest_button() const { return latest_; }
  QPushButton* ok_button() const { return ok_; }

 private:
  QPlainTextEdit* text_ = nullptr;
  QPushButton* website_ = nullptr;
  QPushButton* latest_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace qorvel::ui
