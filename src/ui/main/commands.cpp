/*
 * Keeps one handler slot and a list of bound actions per command. set() and bind() both update the
 * enabled state, so either may come first.
 */
#include "ui/main/commands.h"

#include <QAction>

namespace qorvel::ui {

namespace {
size_t index(CommandId id) { return static_cast<size_t>(id); }
}  // namespace

void CommandTable::set(CommandId id, std::function<void()> handler) {
  const bool enabled = static_cast<bool>(handler);
  handlers_[index(id)] = std::move(handler);
  for (QAction* a : actions_[index(id)]) a->setEnabled(enabled);
}

bool CommandTable::has(CommandId id) const { return static_cast<bool>(handlers_[index(id)]); }

bool CommandTable::run(CommandId id) const {
  // A copy, so a handler may replace itself while it runs.
  const auto handler = handlers_[index(id)];
  if (!handler) return false;
  handler();
  return true;
}

void CommandTable::bind(CommandId id, QAction* action) {
  actions_[index(id)].push_back(action);
  action->setEnabled(has(id));
  // The lambda holds the table's address, so the table must outlive its bound actions; destroying
  // an action ends its connection.
  QObject::connect(action, &QAction::triggered, action, [this, id] { run(id); });
}

}  // namespace qorvel::ui
