#pragma once
// Builders of the themed building blocks every window shares.
#include <QString>
#include <functional>
#include <vector>

#include "ui/theme/theme.h"
#include "ui/theme/tree_columns.h"

class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class QHBoxLayout;
class QWidget;

namespace qorvel::ui {

using Command = std::function<void()>;

QPushButton* primary_button(QWidget* parent, const QString& text, Command command = {});
QPushButton* secondary_button(QWidget* parent, const QString& text, Command command = {});
QPushButton* danger_button(QWidget* parent, const QString& text, Command command = {});
// Restyles an existing button ("primary", "secondary", "danger", "muted").
void set_button_variant(QPushButton* button, const char* variant);
// Minimum width of `chars` average characters of the button font.
void set_button_width_chars(const Theme& theme, QPushButton* button, int chars);
// Raises and activates a shown window and keeps it above the others for
// `on_top_ms`, so it is not opened behind the window that asked for it.
void bring_to_front(QWidget* window, int on_top_ms);

struct Header {
  QFrame* frame = nullptr;  // strip and its 3-pixel underline
  QLabel* mark = nullptr;   // logo, icon, initial badge or word mark text
  QLabel* title = nullptr;  // normal form only
  QLabel* subtitle = nullptr;
  QLabel* version = nullptr;  // version badge, absent when hidden
};
// Header strip. Word-mark form shows the blue logo (or the title as text) and
// the version badge unless `show_version` is false; normal form shows the
// brand icon, title and subtitle, and the badge only when asked.
Header make_header(const Theme& theme, QWidget* parent, const QString& title,
                   const QString& subtitle = {}, bool word_mark = false,
                   std::optional<bool> show_version = {});

// A modal window titled `window_title` whose column starts with the header
// strip, edge to edge; returns the column for the rest of the window.
QVBoxLayout* header_window_column(const Theme& theme, QDialog* window, const QString& window_title,
                                  const QString& title, const QString& subtitle);

// A summary chip added to `row` (a horizontal layout); returns its value label.
QLabel* make_summary_chip(const Theme& theme, QWidget* parent, QHBoxLayout* row,
                          const QString& label, Color fill);

// Full-width ribbon; returns the frame, whose layout is the padded inner row.
QFrame* make_toolbar_strip(const Theme& theme, QWidget* parent, QHBoxLayout** inner);

struct SearchBar {
  QFrame* frame = nullptr;  // includes the outer page margins
  QLineEdit* entry = nullptr;
};
SearchBar make_search_bar(const Theme& theme, QWidget* parent);

struct StatusBar {
  QFrame* strip = nullptr;
  QLabel* label = nullptr;
};
StatusBar make_status_bar(const Theme& theme, QWidget* parent);

struct Card {
  QFrame* frame = nullptr;
  QLabel* title = nullptr;
  QVBoxLayout* body = nullptr;
};
// White framed card with a section title.
Card make_card(const Theme& theme, QWidget* parent, const QString& title);

// Muted caption label / check box.
QLabel* muted_label(QWidget* parent, const QString& text);
QCheckBox* muted_check(const Theme& theme, QWidget* parent, const QString& text);

// Colour (and fill) of a label in its own font; `extra` adds style-sheet text.
void set_label_color(QLabel* label, Color fg, std::optional<Color> bg = {},
                     const QString& extra = {});

// Multi-line text: note tint (`note`) or surface fill, flat outline, line spacing.
void style_text_widget(const Theme& theme, QPlainTextEdit* text, bool read_only = false,
                       bool note_tint = true);
// Replaces the text, keeping the extra line spacing.
void set_text_widget_text(QPlainTextEdit* text, const QString& value);
// Height of a text widget showing `lines` lines of its font.
int text_lines_height(const QPlainTextEdit* text, int lines);

// Common settings of a themed list: flat, no root decoration, rows of the
// list row height (product height when `product`).
void configure_tree(const Theme& theme, QTreeWidget* tree, bool product = false);

}  // namespace qorvel::ui
