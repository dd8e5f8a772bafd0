#pragma once
// The wait cursor for as long as the guard lives, restored on every path out
// (return, exception). Guards nest: each one undoes only its own cursor.
#include <QApplication>
#include <QCursor>

namespace qorvel::ui {

class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace qorvel::ui
