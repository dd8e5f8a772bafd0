/*
 * Turns the scale rules and the named colours into the look of the running application.
 * apply_theme measures the screen, picks the font families, builds a Theme and installs its fonts,
 * style sheet and palette, so the QApplication has to exist by then. installed_theme builds a
 * Theme later without installing anything. place_window carries out what plan_placement works out,
 * using the screen size stored in the Theme or else the window's own screen.
 */
#include "ui/theme/theme.h"

#include <algorithm>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>

#include "ui/theme/assets.h"

namespace qorvel::ui {

namespace {

QString hex(Color c) { return QString::fromLatin1(color_hex(c)); }

std::vector<std::string> installed_families() {
  std::vector<std::string> out;
  for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
  return out;
}


void register_private_fonts() {
  for (const auto& file : private_font_files()) {
    QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));  // failure ignored
  }
}

}  // namespace

Theme::Theme(double scale, std::optional<Extent> screen, QString ui_family, QString mono_family)
    : metrics_(scaled_metrics(scale)),
      screen_(screen),
      ui_family_(std::move(ui_family)),
      mono_family_(std::move(mono_family)) {}

QFont Theme::ft(Type t) const {
  QFont f(type_is_mono(t) ? mono_family_ : ui_family_);
  f.setPointSize(metrics_.size(t));
  f.setBold(type_is_bold(t));
  // The hint steers Qt to another fixed-width font when the named family is not installed.
  if (type_is_mono(t)) f.setStyleHint(QFont::Monospace);
  return f;
}

// Builds the sheet as one string in which order counts: of two rules with equally specific
// selectors, the later one wins. Widgets opt into a look through the dynamic properties role,
// variant, list and tint. Paddings, row heights and font sizes follow the metrics, so the text
// depends on the scale.
QString Theme::style_sheet() const {
  const Metrics& m = metrics_;
  auto font = [&](Type t) {
    return QStringLiteral("font-family: \"%1\"; font-size: %2pt; font-weight: %3;")
        .arg(type_is_mono(t) ? mono_family_ : ui_family_)
        .arg(m.size(t))
        .arg(type_is_bold(t) ? "bold" : "normal");
  };
  auto button = [&](const char* variant, Color fill, Color fg, QString pressed) {
    // Each arg() call fills the lowest-numbered markers still left, so the calls must keep the
    // order of the numbers: %1 to %3, then %4, then %5, then %6 to %8. The border has the fill's
    // colour until focus recolours it, so the button keeps its size.
    return QStringLiteral(
               "QPushButton[variant=\"%1\"] { background: %2; color: %3; border: 2px solid %2; "
               "padding: %4px %5px; %6 }\n"
               "QPushButton[variant=\"%1\"]:pressed { background: %7; }\n"
               "QPushButton[variant=\"%1\"]:focus { border-color: %8; }\n")
        .arg(variant, hex(fill), hex(fg))
        // The ring that shows the keyboard focus takes its room from the padding.
        .arg(std::max(0, m.button_pad_y - 2))
        .arg(std::max(0, m.button_pad_x - 2))
        .arg(font(Type::button), pressed, hex(Color::text));
  };
  QString s;
  s += QStringLiteral("QMainWindow, QDialog { background: %1; }\n").arg(hex(Color::bg));
  s += QStringLiteral("QFrame[role=\"page\"] { background: %1; }\n").arg(hex(Color::bg));
  s += QStringLiteral("QFrame[role=\"surface\"] { background: %1; }\n").arg(hex(Color::surface));
  s += QStringLiteral("QFrame[role=\"ribbon\"] { background: %1; border: 1px solid %2; }\n")
           .arg(hex(Color::ribbon), hex(Color::border_soft));
  s += QStringLiteral("QFrame[role=\"card\"] { background: %1; border: 1px solid %2; }\n")
           .arg(hex(Color::surface), hex(Color::border));
  s += QStringLiteral("QFrame[role=\"outlined\"] { background: %1; border: 1px solid %2; }\n")
           .arg(hex(Color::surface), hex(Color::border));
  s += QStringLiteral("QFrame[role=\"header\"] { background: %1; }\n").arg(hex(Color::header));
  s += QStringLiteral("QFrame[role=\"header_stripe\"] { background: %1; border: none; }\n")
           .arg(hex(Color::header_stripe));
  s += QStringLiteral("QLabel { background: transparent; border: none; }\n");
  s += QStringLiteral("QLabel[role=\"card_title\"] { color: %1; %2 }\n")
           .arg(hex(Color::text), font(Type::section));
  s += QStringLiteral("QLabel[role=\"muted\"] { color: %1; %2 }\n")
           .arg(hex(Color::text_muted), font(Type::caption));
  s += button("primary", Color::primary, Color::primary_text, hex(Color::primary_hover));
  s += button("secondary", Color::secondary, Color::secondary_text, hex(Color::secondary_hover));
  s += button("danger", Color::danger, Color::primary_text, hex(Color::danger_pressed));
  // There is no border here, so the padding is the full 6px and 12px at scale 1.0, which makes the
  // button as large as the bordered ones.
  s += QStringLiteral("QPushButton[variant=\"muted\"] { background: %1; color: %2; border: none; "
                      "padding: %3px %4px; %5 }\n")
           .arg(hex(Color::border), hex(Color::text_muted))
           .arg(m.button_pad_y)
           .arg(m.button_pad_x)
           .arg(font(Type::button));
  // Equal in specificity to the variant rules above, this one wins by coming after them; moved up,
  // disabled buttons would keep their variant's colours.
  s += QStringLiteral("QPushButton:disabled { background: %1; color: %2; }\n")
           .arg(hex(Color::border_soft), hex(Color::text_disabled));
  // The :disabled state makes these selectors more specific than the plain QLineEdit and QTextEdit
  // rules further down, so they win despite coming first.
  s += QStringLiteral("QLineEdit:disabled, QComboBox:disabled, QTextEdit:disabled, "
                      "QPlainTextEdit:disabled { background: %1; color: %2; }\n")
           .arg(hex(Color::bg), hex(Color::text_disabled));
  s += QStringLiteral("QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: %1; }\n")
           .arg(hex(Color::text_disabled));
  s += QStringLiteral("QProgressBar { background: %1; border: 1px solid %2; }\n"
                      "QProgressBar::chunk { background: %3; }\n")
           .arg(hex(kProgressTrack), hex(Color::border), hex(kProgressFill));
  s += QStringLiteral("QPushButton::menu-indicator { image: none; width: 0px; }\n");
  // The border matches the background until focus recolours it, so the rows do not shift when the
  // focus arrives.
  s += QStringLiteral("QTreeView { background: %1; color: %2; border: 1px solid %1; %3 }\n"
                      "QTreeView:focus { border-color: %4; }\n")
           .arg(hex(Color::surface), hex(Color::text), font(Type::table), hex(Color::header_accent));
  s += QStringLiteral("QTreeView::item { height: %1px; }\n").arg(m.row_height);
  s += QStringLiteral("QTreeView[list=\"product\"]::item { height: %1px; }\n")
           .arg(m.product_row_height);
  s += QStringLiteral("QTreeView::item:selected { background: %1; color: %2; }\n")
           .arg(hex(Color::tree_select), hex(Color::tree_select_text));
  // Narrow side padding: on a laptop screen every list keeps its columns in view.
  s += QStringLiteral("QHeaderView::section { background: %1; color: %2; border: 1px solid %3; "
                      "border-left: none; padding: 8px %4px; %5 }\n")
           .arg(hex(Color::tree_head), hex(Color::tree_head_text), hex(Color::border_soft))
           .arg(m.space(Space::xs) + 2)
           .arg(font(Type::table_head));
  s += QStringLiteral("QHeaderView::section:pressed, QHeaderView::section:hover { background: %1; }\n")
           .arg(hex(Color::heading_pressed));
  s += QStringLiteral("QTabBar::tab { background: %1; padding: 8px 14px; %2 }\n")
           .arg(hex(Color::bg), font(Type::body_bold));
  s += QStringLiteral("QTabBar::tab:selected { background: %1; color: %2; }\n")
           .arg(hex(Color::surface), hex(Color::tab_active));
  s += QStringLiteral("QLineEdit { background: %1; padding: 6px; border: 1px solid %2; %3 }\n")
           .arg(hex(Color::surface), hex(Color::border_soft), font(Type::body));
  s += QStringLiteral("QLineEdit:focus { border-color: %1; }\n").arg(hex(Color::primary));
  // Replaces only background and padding; border, font and the focus colour still come from the
  // QLineEdit rules above.
  s += QStringLiteral("QLineEdit[role=\"search\"] { background: %1; padding: 5px 6px; }\n")
           .arg(hex(Color::bg));
  s += QStringLiteral("QComboBox { padding: 5px; %1 }\n").arg(font(Type::body));
  s += QStringLiteral("QMenu { %1 }\n").arg(font(Type::body));
  s += QStringLiteral("QMenu[role=\"caption\"] { %1 }\n").arg(font(Type::caption));
  s += QStringLiteral("QSplitter::handle { background: %1; }\n").arg(hex(Color::border_soft));
  s += QStringLiteral("QTextEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                      "padding: %4px %5px; %6 }\n")
           .arg(hex(Color::surface), hex(Color::text), hex(Color::border_soft))
           .arg(m.space(Space::sm))
           .arg(m.space(Space::md))
           .arg(font(Type::body));
  s += QStringLiteral("QTextEdit[tint=\"note\"], QPlainTextEdit[tint=\"note\"] { background: %1; }\n")
           .arg(hex(Color::surface_tint));
  s += QStringLiteral("QTextEdit:focus, QPlainTextEdit:focus { border-color: %1; }\n")
           .arg(hex(Color::primary));
  return s;
}

// A null window means the primary screen. With no screen, or one of zero size, the result is empty
// and the callers end up with kAssumedScreen, place_window by way of plan_placement.
std::optional<Extent> screen_extent(const QWidget* window) {
  const QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  const QSize s = screen->geometry().size();
  if (s.width() <= 0 || s.height() <= 0) return std::nullopt;
  return Extent{s.width(), s.height()};
}

Theme apply_theme(QWidget* window, std::optional<Extent> screen) {
  // Windows-only DPI awareness has no Linux counterpart; Qt scales by itself.
  const std::optional<Extent> measured = screen ? screen : screen_extent(window);
  const Extent size = measured.value_or(kAssumedScreen);
  // The private fonts must be registered before the families are listed, or pick_family could not
  // find them.
  register_private_fonts();
  const auto families = installed_families();
  const QString ui = QString::fromStdString(
      pick_family(families, kInterfaceFamilies, kInterfaceFallback));
  const QString mono =
      QString::fromStdString(pick_family(families, kMonoFamilies, kMonoFallback));
  // The Theme gets the caller's override, not the measured size, so without one each placement
  // looks at the window's screen again. The measured size only sets the scale: 1280 x 800 gives
  // 0.9.
  Theme theme(compute_ui_scale(size.width, size.height), screen, ui, mono);

  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // setStyle takes ownership of the style. create returns null when Fusion is not available, and
    // the current style then stays.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app->setStyle(fusion);
    QApplication::setFont(theme.ft(Type::body));
    QApplication::setFont(theme.ft(Type::body), "QMenu");
    QApplication::setFont(theme.ft(Type::caption), "QToolTip");
    app->setStyleSheet(theme.style_sheet());
  }
  // Starts from the palette in force, so roles not set below keep their values.
  QPalette pal = QApplication::palette();
  pal.setColor(QPalette::Window, color(Color::bg));
  pal.setColor(QPalette::WindowText, color(Color::text));
  pal.setColor(QPalette::Text, color(Color::text));
  pal.setColor(QPalette::ButtonText, color(Color::text));
  pal.setColor(QPalette::Base, color(Color::surface));
  pal.setColor(QPalette::AlternateBase, color(Color::tree_alt));
  pal.setColor(QPalette::Highlight, color(Color::tree_select));
  pal.setColor(QPalette::HighlightedText, color(Color::tree_select_text));
  // Disabled controls and menu entries in a faded text on the page colour.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    pal.setColor(QPalette::Disabled, role, color(Color::text_disabled));
  }
  pal.setColor(QPalette::Disabled, QPalette::Base, color(Color::bg));
  pal.setColor(QPalette::Disabled, QPalette::Light, color(Color::surface));
  QApplication::setPalette(pal);
  if (window) window->setPalette(pal);
  return theme;
}

// The scale follows this window's screen, so it can differ from the installed one on another
// display. Only the interface family is read back; the fixed-width one is the default
// kMonoFallback.
Theme installed_theme(const QWidget* window) {
  const Extent size = screen_extent(window).value_or(kAssumedScreen);
  return Theme(compute_ui_scale(size.width, size.height), std::nullopt,
               QApplication::font().family());
}

Extent place_window(const Theme& theme, QWidget* window, int pw, int ph, int min_w, int min_h,
                    bool maximise_if_tight) {
  const std::optional<Extent> screen =
      theme.screen_override() ? theme.screen_override() : screen_extent(window);
  const Placement p = plan_placement(pw, ph, min_w, min_h, maximise_if_tight, screen);
  // The minimum is set before the resize, because Qt holds a resize to the minimum in force and an
  // older, larger one would stretch the new size.
  window->setMinimumSize(p.min_width, p.min_height);
  if (p.maximised) {
    // This is the size to return to when the window leaves the maximised state: a preferred 1400 x
    // 900 on a 1366 x 768 screen becomes 1366 x 768.
    window->resize(std::min(pw, p.width), std::min(ph, p.height));
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return {p.width, p.height};
  }
  window->resize(p.width, p.height);
  window->move(p.x, p.y);
  return {p.width, p.height};
}

void center_window(const Theme& theme, QWidget* window, int width, int height, int min_w,
                   int min_h) {
  // Passing false means a tight screen still gets the fitted, centred window rather than a
  // maximised one.
  place_window(theme, window, width, height, min_w, min_h, false);
}

}  // namespace qorvel::ui
