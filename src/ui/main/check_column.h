#pragma once
// The check column of a list: a click on a row's check cell toggles that row
// alone in or out of the selection, a click on the check heading toggles all
// rows, and the cells show "☑" / "☐" after the selection.
#include <QObject>

class QTreeWidget;

namespace qorvel::ui {

class CheckColumn final : public QObject {
  Q_OBJECT

 public:
  // Column 0 of `tree` is the check column; the helper is owned by the tree.
  explicit CheckColumn(QTreeWidget* tree);

  // Writes only the cells whose value changes.
  void sync();
  // All rows selected: none; otherwise exactly all rows.
  void toggle_all();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidget* tree_;
  bool swallow_release_ = false;
};

}  // namespace qorvel::ui
