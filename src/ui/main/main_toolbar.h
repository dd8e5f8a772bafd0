#pragma once
// The ribbon of the main window: refresh, the three drop-down menus, the demo
// box, and the delete and transfer buttons.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "ui/main/commands.h"
#include "ui/theme/theme.h"

class QCheckBox;
class QFrame;
class QMenu;
class QPushButton;
class QWidget;

namespace qorvel::ui {

struct MainToolbar {
  QFrame* strip = nullptr;
  QPushButton* refresh = nullptr;
  QPushButton* aktarim = nullptr;
  QPushButton* arsiv = nullptr;
  QPushButton* sistem = nullptr;
  QCheckBox* demo = nullptr;
  QPushButton* delete_button = nullptr;
  QPushButton* invoice_button = nullptr;
};

// One menu entry; an absent text is a separator.
using MenuItem = std::pair<std::optional<QString>, CommandId>;

// Drop-down button "{label}  ▾" whose menu runs the commands of `items`.
QPushButton* add_menu_dropdown(const Theme& theme, QWidget* parent, const QString& label,
                               const std::vector<MenuItem>& items, CommandTable& commands);
// The menu a drop-down button pops up.
QMenu* dropdown_menu(const QPushButton* button);

const std::vector<MenuItem>& aktarim_menu_items();
const std::vector<MenuItem>& arsiv_menu_items();
const std::vector<MenuItem>& sistem_menu_items();

MainToolbar build_main_toolbar(const Theme& theme, QWidget* parent, CommandTable& commands);

}  // namespace qorvel::ui
