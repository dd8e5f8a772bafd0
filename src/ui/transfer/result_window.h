#pragma once
// The scrolling window of a long error summary: owned by the main window,
// not modal, so the caller goes on behind it.
#include <QString>

class QWidget;

namespace qorvel::ui {

class Theme;

QWidget* open_result_window(const Theme& theme, QWidget* owner, const QString& title,
                            const QString& message);

}  // namespace qorvel::ui
