#pragma once
// "Kaydeden filtresi": which recorders' pending records the list shows.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

namespace qorvel::ui {

class Prompter;
class Theme;

class KaydedenFilterDialog final : public QDialog {
  Q_OBJECT

 public:
  KaydedenFilterDialog(const Theme& theme, Prompter& prompter, const std::vector<std::string>& offered,
                       const std::string& current, QWidget* parent = nullptr);

  // The chosen names joined by ", ", once confirmed.
  const std::optional<std::string>& result() const { return result_; }
  // Accepts with the chosen names, or warns and stays open when there are none.
  void confirm();

  QListWidget* list() const { return list_; }
  QLineEdit* manual_entry() const { return manual_; }
  QLabel* count_label() const { return count_; }

 private:
  void update_count();
  std::vector<std::string> selected_names() const;

  Prompter& prompter_;
  QListWidget* list_ = nullptr;
  QLineEdit* manual_ = nullptr;
  QLabel* count_ = nullptr;
  std::optional<std::string> result_;
};

// The new filter text, or absent when cancelled.
std::optional<std::string> ask_kaydeden_filter(QWidget* parent, const Theme& theme, Prompter& prompter,
                                               const std::vector<std::string>& offered,
                                               const std::string& current = "");

}  // namespace qorvel::ui
