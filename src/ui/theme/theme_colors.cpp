/*
 * Holds the palette as a table of hex strings in the order of the Color enum and measures the
 * contrast between two colours. color_hex indexes the table directly with the enum value, so
 * Color::primary, value 9, gives "#367b36".
 */
#include "ui/theme/theme_colors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qorvel::ui {

namespace {
constexpr std::array<const char*, 46> kHex{
    "#f0f0f0", "#ffffff", "#f7f7f7", "#ffffff", "#1e4eb8", "#1e4eb8", "#3c3c3c", "#787878",
    // Fills under white text and texts on pale fills read at 4.5:1 or more:
    // the palette's hues in darker shades (primary/success, warning, danger).
    "#5cb85c", "#367b36", "#2e692e", "#ffffff", "#337ab7", "#286090", "#ffffff",
    "#fcf8e3", "#337ab7", "#367b36", "#eaf7ea", "#9f630d", "#c7302b", "#fde8e8", "#fde8e8",
    "#bdbdbd", "#e0e0e0", "#3c3c3c", "#787878", "#e8e8e8", "#3c3c3c", "#fafafa", "#d6ecd6",
    "#3c3c3c", "#ffffff", "#3c3c3c", "#ffffff", "#3c3c3c", "#ffffff", "#3c3c3c", "#e8f1f8",
    "#fcf8e3", "#f5f5f5", "#fafafa", "#5cb85c", "#a52824", "#dedede", "#a3a3a3"};
// A new colour goes at the same position in enum and table, with the array size raised; this check
// relies on text_disabled staying last.
static_assert(kHex.size() == static_cast<size_t>(Color::text_disabled) + 1);
}  // namespace

const char* color_hex(Color c) { return kHex[static_cast<size_t>(c)]; }

double contrast_ratio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](int byte) {
      const double s = byte / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // White against black gives 1.05 / 0.05 = 21; equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double contrast_ratio(Color a, Color b) { return contrast_ratio(color(a), color(b)); }

}  // namespace qorvel::ui
