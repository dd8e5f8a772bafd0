#pragma once
// The main window's commands by name. Buttons and menu entries run a command
// through the table; the windows and workflows that land later register
// their handler here, and a menu entry stays disabled until its handler is set.
#include <array>
#include <functional>
#include <vector>

class QAction;

namespace qorvel::ui {

enum class CommandId {
  refresh_list,
  delete_selected,
  create_invoice,
  create_invoice_bulk,
  create_invoice_single,
  create_invoice_selected_products,
  open_silinenler,
  open_faturalar,
  open_transfer_log,
  open_gunsonu,
  open_settings,
  change_kaydeden_filter,
  probe_db,
  open_release_notes,
  open_website,
  open_latest_download,
};
inline constexpr int kCommandCount = 16;

class CommandTable {
 public:
  void set(CommandId id, std::function<void()> handler);
  bool has(CommandId id) const;
  // Runs the handler; false when none is registered.
  bool run(CommandId id) const;
  // The action runs the command and is enabled exactly while a handler exists.
  void bind(CommandId id, QAction* action);

 private:
  std::array<std::function<void()>, kCommandCount> handlers_{};
  std::array<std::vector<QAction*>, kCommandCount> actions_{};
};

}  // namespace qorvel::ui
