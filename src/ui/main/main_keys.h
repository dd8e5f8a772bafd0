#pragma once
// The main window's keys: F5 refreshes, Ctrl+F goes to the search, Delete
// deletes the selected records (with its question), Ctrl+Enter transfers
// the selection, Enter on a row opens its products, and the first arrow key
// in a list without a selection picks the first row instead of skipping it.
#include <QObject>

class QLineEdit;
class QTreeWidget;
class QWidget;

namespace qorvel::ui {

class CommandTable;

class MainKeys : public QObject {
  Q_OBJECT

 public:
  MainKeys(QWidget* window, QTreeWidget* list, QLineEdit* search, QTreeWidget* products, CommandTable& commands);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open_row();

  QTreeWidget* list_;
  QTreeWidget* products_;
};

}  // namespace qorvel::ui
