#pragma once
// Pieces the two small administrator windows share.
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace qorvel::ui {

class Theme;

// Heading of a small window in the title type.
QLabel* password_heading(const Theme& theme, QWidget* parent, const QString& text);
// Field that shows "•" for every character typed.
QLineEdit* password_field(QWidget* parent);
// The window's padded column.
QVBoxLayout* small_window_column(const Theme& theme, QDialog* window);
// The error line, then `cancel` and `confirm` at the bottom right. Return
// anywhere in the window presses `confirm` once; no other button becomes the
// default behind the user's back. Returns the error line.
QLabel* add_error_and_buttons(const Theme& theme, QVBoxLayout* column, QPushButton* cancel,
                              QPushButton* confirm);
// Centres the window at `width` × `height` and fixes its size; never smaller
// than its content needs, so nothing is clipped at a large font.
void fix_small_window(const Theme& theme, QDialog* window, int width, int height);

}  // namespace qorvel::ui
