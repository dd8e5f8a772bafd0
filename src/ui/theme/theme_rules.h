#pragma once
// Screen-dependent look rules that need no widget: the scale factor, the
// rescaled spacing / type / size tables, window fitting and placement
// arithmetic, the font-family pick and image reduction.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvel::ui {

enum class Space { xs, sm, md, lg, xl, page_x, page_y, toolbar_y, card, chip_gap };
inline constexpr int kSpaceCount = 10;

enum class Type {
  display, title, subtitle, section, body, body_bold, caption, caption_bold,
  chip_label, chip_value, table, table_head, button, mono
};
inline constexpr int kTypeCount = 14;

bool type_is_bold(Type t);
bool type_is_mono(Type t);

// Every value that follows the scale factor.
struct Metrics {
  double scale = 1.0;
  bool compact = false;
  std::array<int, kSpaceCount> spacing{};
  std::array<int, kTypeCount> type_size{};  // points
  int row_height = 30;
  int product_row_height = 30;
  int header_height = 56;
  int brand_header_height = 48;
  int logo_height = 28;
  int status_height = 26;
  int button_pad_x = 12;
  int button_pad_y = 6;

  int space(Space s) const { return spacing[static_cast<int>(s)]; }
  int size(Type t) const { return type_size[static_cast<int>(t)]; }
};

// 0.82 for a screen of at most 1024 x 768, 0.9 up to 1366 x 900, else 1.0.
double compute_ui_scale(int screen_width, int screen_height);
// The tables above rescaled (apply_ui_scale); compact below 0.95.
Metrics scaled_metrics(double scale);

struct Extent {
  int width = 0;
  int height = 0;
  bool operator==(const Extent&) const = default;
};

inline constexpr Extent kAssumedScreen{1280, 800};

// Preferred size limited to the screen minus twice the margin, never below
// the minimum. An absent screen counts as 1280 x 800.
Extent fit_size(int pref_width, int pref_height, std::optional<Extent> screen,
                int margin = 24, int min_width = 480, int min_height = 360);

struct Placement {
  bool maximised = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// Where place_window puts a window: maximised (size = screen) when asked and
// the screen is tight, else centred with the fitted size.
Placement plan_placement(int pref_width, int pref_height, int min_width, int min_height,
                         bool maximise_if_tight, std::optional<Extent> screen);

// First candidate installed exactly (ignoring case); else the installed name
// of the first family that contains a candidate; else the fallback.
std::string pick_family(const std::vector<std::string>& installed,
                        const std::vector<std::string>& candidates, const std::string& fallback);

extern const std::vector<std::string> kInterfaceFamilies;  // "Nunito", ..., "Arial"
extern const char* const kInterfaceFallback;               // "Segoe UI"
extern const std::vector<std::string> kMonoFamilies;
extern const char* const kMonoFallback;

// Integer factor by which an image taller than `allowed` is reduced (1 = kept).
int image_reduction(int height, int allowed);

// Width of a button of `chars` characters: a label's length plus padding.
int dropdown_width_chars(std::string_view label);

}  // namespace qorvel::ui
