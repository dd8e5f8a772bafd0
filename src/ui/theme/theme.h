#pragma once
// The shared look: scale chosen from the screen, interface fonts, widget
// styles, and window sizing / placement. Built once per top-level window that
// builds its own look and handed to the windows it owns.
#include <QFont>
#include <QString>
#include <optional>

#include "ui/theme/theme_colors.h"
#include "ui/theme/theme_rules.h"

class QWidget;

namespace qorvel::ui {

class Theme {
 public:
  // Scale 1.0 and the fallback families; `screen` fixes the screen size that
  // placement uses (absent: the window's own screen).
  explicit Theme(double scale = 1.0, std::optional<Extent> screen = {},
                 QString ui_family = kInterfaceFallback, QString mono_family = kMonoFallback);

  const Metrics& metrics() const { return metrics_; }
  bool is_compact_ui() const { return metrics_.compact; }
  int space(Space s) const { return metrics_.space(s); }
  QFont ft(Type t) const;
  const QString& ui_family() const { return ui_family_; }
  const QString& mono_family() const { return mono_family_; }
  const std::optional<Extent>& screen_override() const { return screen_; }

  // Application-wide style sheet for every widget role of the program.
  QString style_sheet() const;

 private:
  Metrics metrics_;
  std::optional<Extent> screen_;
  QString ui_family_;
  QString mono_family_;
};

// Size of the screen a window is on (the primary screen before it is shown).
std::optional<Extent> screen_extent(const QWidget* window);

// Registers the private fonts, picks the families, scales to the screen
// (`screen` overrides the real one), and installs fonts, Fusion style and the
// style sheet for the whole application.
Theme apply_theme(QWidget* window, std::optional<Extent> screen = {});
// The look apply_theme installed, rebuilt for a window that is handed no Theme
// (the prompter's own windows): scale of the window's screen, application font.
Theme installed_theme(const QWidget* window);

// Sizes and centres a window to fit the screen; maximises it when asked and
// the screen is tight. Returns the size chosen.
Extent place_window(const Theme& theme, QWidget* window, int pref_width, int pref_height,
                    int min_width = 480, int min_height = 360, bool maximise_if_tight = false);
void center_window(const Theme& theme, QWidget* window, int width, int height,
                   int min_width = 400, int min_height = 280);

}  // namespace qorvel::ui
