#pragma once
// The small window in which a find button offers what it found: one entry is
// taken with "Seç" or a double-click, none with "Vazgeç" or by closing.
#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidget;

namespace qorvel::ui {

class Theme;

class ListPickerDialog final : public QDialog {
  Q_OBJECT

 public:
  // Placed 60 pixels right of and below `anchor`'s top-left corner.
  // The list starts on `start_row` (the field's current value), so that
  // Enter keeps what is there.
  ListPickerDialog(const Theme& theme, const QString& title, const QStringList& entries,
                   QWidget* anchor, int start_row = 0);

  QListWidget* list() const { return list_; }
  // Row of the entry taken, once accepted.
  std::optional<int> chosen() const { return chosen_; }
  void take_selected();

 private:
  QListWidget* list_ = nullptr;
  std::optional<int> chosen_;
};

// Row of the entry the user takes; absent (and no window) for an empty list.
std::optional<int> pick_from_list(const Theme& theme, QWidget* anchor, const QString& title,
                                  const QStringList& entries, int start_row = 0);

}  // namespace qorvel::ui
