/*
 * Handles keys in two ways: shortcuts run a command or move the focus, while an event filter on
 * the list catches a plain Return to open the current row. The object is a child of the window and
 * goes away with it. The command table and the search field are used by the shortcut handlers, so
 * they must live as long as the shortcuts can fire.
 */
#include "ui/main/main_keys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeWidget>

#include "ui/main/commands.h"
#include "ui/theme/list_keys.h"

namespace qorvel::ui {


MainKeys::MainKeys(QWidget* window, QTreeWidget* list, QLineEdit* search, QTreeWidget* products,
                   CommandTable& commands)
    : QObject(window), list_(list), products_(products) {
  const auto on = [&](const QKeySequence& keys, QWidget* scope, Qt::ShortcutContext context, auto action) {
    auto* shortcut = new QShortcut(keys, scope);
    shortcut->setContext(context);
    // With this as context, the connection ends when MainKeys is destroyed, even if the shortcut's
    // own widget lives on.
    connect(shortcut, &QShortcut::activated, this, action);
  };
  on(QKeySequence(Qt::Key_F5), window, Qt::WindowShortcut, [&commands] { commands.run(CommandId::refresh_list); });
  on(QKeySequence::Find, window, Qt::WindowShortcut, [search] {
    search->setFocus(Qt::ShortcutFocusReason);
    search->selectAll();
  });
  // Return and the keypad's Enter are separate key codes in Qt, so each needs its own shortcut.
  on(QKeySequence(Qt::CTRL | Qt::Key_Return), window, Qt::WindowShortcut,
     [&commands] { commands.run(CommandId::create_invoice); });
  on(QKeySequence(Qt::CTRL | Qt::Key_Enter), window, Qt::WindowShortcut,
     [&commands] { commands.run(CommandId::create_invoice); });
  // In the list only: in the search field Delete edits the text.
  on(QKeySequence(Qt::Key_Delete), list, Qt::WidgetShortcut, [&commands] { commands.run(CommandId::delete_selected); });
  select_first_on_arrow(list);
  list->installEventFilter(this);
}

// Returning true stops the tree from handling the key as well, even when there is no current row;
// false passes the event on.
bool MainKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() != Qt::NoModifier) return false;
  open_row();
  return true;
}

void MainKeys::open_row() {
  QTreeWidgetItem* item = list_->currentItem();
  if (!item) return;
  // The current row can be unselected, for example after a Ctrl+click on it; it then becomes the
  // only selection. A row that is already selected keeps a multiple selection intact.
  if (!item->isSelected()) {
    list_->clearSelection();
    item->setSelected(true);
  }
  // The record's products, ready for the arrows and the space bar.
  if (products_ && products_->isEnabled()) products_->setFocus(Qt::OtherFocusReason);
}

}  // namespace qorvel::ui
