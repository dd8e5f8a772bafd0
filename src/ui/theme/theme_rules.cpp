/*
 * Works out sizes, window placement and the font choice as plain arithmetic on numbers and names,
 * without touching a widget. compute_ui_scale turns a screen size into a factor, and
 * scaled_metrics applies it to the base tables, whose entries stand in enum order. plan_placement
 * builds on fit_size, and both take kAssumedScreen for an absent screen.
 */
#include "ui/theme/theme_rules.h"

#include <algorithm>

#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

constexpr std::array<int, kSpaceCount> kBaseSpacing{4, 8, 12, 16, 20, 16, 10, 8, 10, 8};
constexpr std::array<int, kTypeCount> kBaseType{18, 14, 10, 12, 11, 11, 10, 10, 10, 13, 10, 10, 11, 10};

// The floor applies after rounding: a base of 14 at 0.82 gives 11.48 and so 11, which a floor of 8
// leaves alone.
int scaled(int base, double scale, int floor) {
  return std::max(floor, static_cast<int>(util::round_to(base * scale, 0)));
}

}  // namespace

// A new Type is bold unless it is added to the first group of cases.
bool type_is_bold(Type t) {
  switch (t) {
    case Type::body: case Type::caption: case Type::table: case Type::mono:
      return false;
    default:
      return true;
  }
}

bool type_is_mono(Type t) { return t == Type::mono; }

double compute_ui_scale(int w, int h) {
  // One small side is enough: 1366 x 768 gets 0.82 by its height.
  if (h <= 768 || w <= 1024) return 0.82;
  if (h <= 900 || w <= 1366) return 0.9;
  return 1.0;
}

Metrics scaled_metrics(double scale) {
  Metrics m;
  m.scale = scale;
  m.compact = scale < 0.95;
  for (int i = 0; i < kSpaceCount; ++i) m.spacing[i] = scaled(kBaseSpacing[i], scale, 2);
  for (int i = 0; i < kTypeCount; ++i) m.type_size[i] = scaled(kBaseType[i], scale, 8);
  m.row_height = scaled(30, scale, 22);
  m.product_row_height = scaled(30, scale, 22);
  m.header_height = scaled(56, scale, 40);
  m.brand_header_height = scaled(48, scale, 36);
  m.logo_height = scaled(28, scale, 20);
  m.status_height = scaled(26, scale, 20);
  m.button_pad_x = scaled(12, scale, 6);
  m.button_pad_y = scaled(6, scale, 3);
  return m;
}

Extent fit_size(int pw, int ph, std::optional<Extent> screen, int margin, int min_w, int min_h) {
  const Extent s = screen.value_or(kAssumedScreen);
  // On 1280 x 800 with a margin of 24 the limit is 1232 x 752. A minimum larger than the limit
  // wins, even beyond the screen.
  const int max_w = std::max(min_w, s.width - 2 * margin);
  const int max_h = std::max(min_h, s.height - 2 * margin);
  return {std::max(min_w, std::min(pw, max_w)), std::max(min_h, std::min(ph, max_h))};
}

Placement plan_placement(int pw, int ph, int min_w, int min_h, bool maximise_if_tight,
                         std::optional<Extent> screen) {
  const Extent s = screen.value_or(kAssumedScreen);
  const Extent fit = fit_size(pw, ph, s, 24, min_w, min_h);
  Placement p;
  // At a height of 800 or less the screen counts as tight whatever the window's size.
  if (maximise_if_tight && (fit.width >= 0.92 * s.width || fit.height >= 0.90 * s.height ||
                            s.height <= 800)) {
    p.maximised = true;
    p.width = s.width;
    p.height = s.height;
    p.min_width = std::min(min_w, fit.width);
    p.min_height = std::min(min_h, fit.height);
    return p;
  }
  p.width = fit.width;
  p.height = fit.height;
  // The bound of 0 keeps the top left corner on the screen when the minimum size is larger than
  // the screen.
  p.x = std::max(0, (s.width - fit.width) / 2);
  p.y = std::max(0, (s.height - fit.height) / 2);
  p.min_width = std::min(min_w, fit.width);
  p.min_height = std::min(min_h, fit.height);
  return p;
}

std::string pick_family(const std::vector<std::string>& installed,
                        const std::vector<std::string>& candidates, const std::string& fallback) {
  std::vector<std::string> lowered;
  lowered.reserve(installed.size());
  for (const auto& f : installed) lowered.push_back(util::to_lower(f));
  for (const auto& c : candidates) {
    const std::string lc = util::to_lower(c);
    if (std::find(lowered.begin(), lowered.end(), lc) != lowered.end()) return c;
  }
  // Reached only when no candidate matched exactly. The order of the candidates outranks that of
  // the installed fonts.
  for (const auto& c : candidates) {
    const std::string lc = util::to_lower(c);
    for (size_t i = 0; i < lowered.size(); ++i) {
      if (lowered[i].find(lc) != std::string::npos) return installed[i];
    }
  }
  return fallback;
}

const std::vector<std::string> kInterfaceFamilies{"Nunito", "Nunito SemiBold", "Segoe UI",
                                                  "Calibri", "Arial"};
const char* const kInterfaceFallback = "Segoe UI";
const std::vector<std::string> kMonoFamilies{"Cascadia Mono", "Consolas", "Courier New"};
const char* const kMonoFallback = "Consolas";

int image_reduction(int height, int allowed) {
  if (allowed <= 0 || height <= allowed) return 1;
  // A height of 100 with 28 allowed gives 3.57, so the factor is 4.
  return std::max(1, static_cast<int>(util::round_to(static_cast<double>(height) / allowed, 0)));
}

int dropdown_width_chars(std::string_view label) {
  // Labels of up to five characters share the width 8.
  return std::max(8, static_cast<int>(util::utf8_length(label)) + 3);
}

}  // namespace qorvel::ui
