#include "ui/theme/theme_colors.h"

#include <array>

namespace qorvel::ui {

namespace {
constexpr std::array<const char*, 45> kHex{
    "#f0f0f0", "#ffffff", "#f7f7f7", "#ffffff", "#1e4eb8", "#1e4eb8", "#3c3c3c", "#787878",
    "#5cb85c", "#5cb85c", "#449d44", "#ffffff", "#337ab7", "#286090", "#ffffff",
    "#fcf8e3", "#337ab7", "#5cb85c", "#eaf7ea", "#f0ad4e", "#d9534f", "#fde8e8", "#fde8e8",
    "#bdbdbd", "#e0e0e0", "#3c3c3c", "#787878", "#e8e8e8", "#3c3c3c", "#fafafa", "#d6ecd6",
    "#3c3c3c", "#ffffff", "#3c3c3c", "#ffffff", "#3c3c3c", "#ffffff", "#3c3c3c", "#e8f1f8",
    "#fcf8e3", "#f5f5f5", "#fafafa", "#5cb85c", "#c9302c", "#dedede"};
static_assert(kHex.size() == static_cast<size_t>(Color::heading_pressed) + 1);
}  // namespace

const char* color_hex(Color c) { return kHex[static_cast<size_t>(c)]; }

}  // namespace qorvel::ui
