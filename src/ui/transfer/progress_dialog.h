#pragma once
// The window shown during a transfer run: it cannot be closed by the user;
// its owner ends it. A run that can stop between records offers "Durdur",
// the only input the window then takes.
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qorvel::ui {

class Theme;

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  ProgressDialog(const Theme& theme, QWidget* parent, const QString& title, int total);

  void update(int current, const QString& message);
  void close_run();
  // Shows "Durdur"; from then on a click is let through between updates.
  void offer_stop();
  bool stop_requested() const { return stop_requested_; }
  QPushButton* stop_button() const { return stop_; }

  QString message_text() const;
  QString counter_text() const;
  int value() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}

 private:
  int total_ = 1;
  bool closing_ = false;
  bool stop_requested_ = false;
  void let_events_through();
  QLabel* message_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* counter_ = nullptr;
  QPushButton* stop_ = nullptr;
};

}  // namespace qorvel::ui
