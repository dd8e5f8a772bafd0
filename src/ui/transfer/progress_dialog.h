#pragma once
// The window shown during a transfer run: it only redraws, takes no input
// and cannot be closed by the user; its owner ends it.
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

namespace qorvel::ui {

class Theme;

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  ProgressDialog(const Theme& theme, QWidget* parent, const QString& title, int total);

  void update(int current, const QString& message);
  void close_run();

  QString message_text() const;
  QString counter_text() const;
  int value() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}

 private:
  int total_ = 1;
  bool closing_ = false;
  QLabel* message_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* counter_ = nullptr;
};

}  // namespace qorvel::ui
