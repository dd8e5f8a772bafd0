#pragma once
// The window that asks for the administrator password: it stays open until
// the entry is accepted or the user cancels, without a limit on attempts.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qorvel::ui {

class Theme;

class PasswordPromptDialog : public QDialog {
  Q_OBJECT

 public:
  using Accept = std::function<bool(const QString&)>;
  PasswordPromptDialog(const Theme& theme, QWidget* parent, const QString& title, Accept accept);

  // "Onayla" and Return: closes accepted when `accept` takes the entry;
  // otherwise shows "Şifre hatalı." and asks again in an emptied field.
  void confirm();

  QLabel* heading() const { return heading_; }
  QLineEdit* field() const { return field_; }
  QLabel* error_line() const { return error_; }
  QPushButton* confirm_button() const { return confirm_; }
  QPushButton* cancel_button() const { return cancel_; }

 private:
  Accept accept_;
  QLabel* heading_ = nullptr;
  QLineEdit* field_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace qorvel::ui
