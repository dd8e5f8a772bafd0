#pragma once
// The window that takes a new administrator password twice and hands both
// entries to a save step; it stays open while the save step refuses them.
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qorvel::ui {

class Theme;

class NewPasswordDialog : public QDialog {
  Q_OBJECT

 public:
  // Stores the entries; returns the refusal to show, absent when stored.
  using Save = std::function<std::optional<QString>(const QString& first, const QString& second)>;
  NewPasswordDialog(const Theme& theme, QWidget* parent, Save store);

  // "Kaydet" and Return.
  void save();

  QLineEdit* first() const { return first_; }
  QLineEdit* second() const { return second_; }
  QLabel* error_line() const { return error_; }
  QPushButton* save_button() const { return save_; }
  QPushButton* cancel_button() const { return cancel_; }

 private:
  Save save_fn_;
  QLineEdit* first_ = nullptr;
  QLineEdit* second_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace qorvel::ui
