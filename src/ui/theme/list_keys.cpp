#include "ui/theme/list_keys.h"

#include <QKeyEvent>
#include <QTreeWidget>

namespace qorvel::ui {

namespace {

class FirstRowOnArrow : public QObject {
 public:
  explicit FirstRowOnArrow(QTreeWidget* list) : QObject(list), list_(list) { list->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Down && key->key() != Qt::Key_Up) || key->modifiers() != Qt::NoModifier) return false;
    if (!list_->selectedItems().isEmpty() || list_->topLevelItemCount() == 0) return false;
    // Taking the focus made the first row current without selecting it: the
    // arrow would step past it.
    QTreeWidgetItem* item = list_->currentItem() ? list_->currentItem() : list_->topLevelItem(0);
    list_->setCurrentItem(item);
    item->setSelected(true);
    return true;
  }

 private:
  QTreeWidget* list_;
};

}  // namespace

void select_first_on_arrow(QTreeWidget* list) { new FirstRowOnArrow(list); }

}  // namespace qorvel::ui
