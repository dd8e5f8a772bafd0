/*
 * Checks the numeric and textual rules behind the interface without creating a widget or an
 * application object. Screen size gives a scale, the scale gives a table of metrics, and window
 * sizes and placements are worked out from plain extents. The remaining tests cover font choice,
 * image reduction, and the texts and colours of the transfer button and status line. Calls take
 * plain values and are compared with fixed expectations, so the tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include "ui/main/app_rules.h"
#include "ui/theme/theme_rules.h"

namespace qorvel::ui {
namespace {

// Either dimension alone can lower the scale: 1600 x 900 is reduced for its height and 1366 x 1080
// for its width, while 1367 x 901, one pixel more on both limits, keeps 1.0. The compact flag is
// derived from the scale, so both reduced scales must set it.
TEST(ThemeRules, ScaleFollowsScreenSize) {
  struct Case { int w, h; double scale; bool compact; };
  for (const Case& c : {Case{1366, 768, 0.82, true}, Case{1024, 1200, 0.82, true},
                        Case{1600, 900, 0.9, true}, Case{1366, 1080, 0.9, true},
                        Case{1920, 1080, 1.0, false}, Case{1367, 901, 1.0, false}}) {
    const double s = compute_ui_scale(c.w, c.h);
    EXPECT_DOUBLE_EQ(s, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(scaled_metrics(s).compact, c.compact) << c.w << "x" << c.h;
  }
}

// Expected values are the full-size ones times the scale, rounded to the nearest integer. The
// display size 18 gives 14.76, so 15, at 0.82 and 16.2, so 16, at 0.9; the row height 30 gives
// 24.6, so 25, and 27.
TEST(ThemeRules, RescaledTablesMatchBothReducedScales) {
  const Metrics a = scaled_metrics(0.82);
  const Metrics b = scaled_metrics(0.9);
  struct SpaceCase { Space key; int at082, at09; };
  for (const auto& c : {SpaceCase{Space::xs, 3, 4}, SpaceCase{Space::sm, 7, 7},
                        SpaceCase{Space::toolbar_y, 7, 7}, SpaceCase{Space::chip_gap, 7, 7},
                        SpaceCase{Space::page_y, 8, 9}, SpaceCase{Space::card, 8, 9},
                        SpaceCase{Space::md, 10, 11}, SpaceCase{Space::lg, 13, 14},
                        SpaceCase{Space::page_x, 13, 14}, SpaceCase{Space::xl, 16, 18}}) {
    EXPECT_EQ(a.space(c.key), c.at082) << static_cast<int>(c.key);
    EXPECT_EQ(b.space(c.key), c.at09) << static_cast<int>(c.key);
  }
  struct TypeCase { Type key; int at082, at09; };
  for (const auto& c : {TypeCase{Type::subtitle, 8, 9}, TypeCase{Type::caption, 8, 9},
                        TypeCase{Type::caption_bold, 8, 9}, TypeCase{Type::chip_label, 8, 9},
                        TypeCase{Type::table, 8, 9}, TypeCase{Type::table_head, 8, 9},
                        TypeCase{Type::mono, 8, 9}, TypeCase{Type::body, 9, 10},
                        TypeCase{Type::body_bold, 9, 10}, TypeCase{Type::button, 9, 10},
                        TypeCase{Type::section, 10, 11}, TypeCase{Type::chip_value, 11, 12},
                        TypeCase{Type::title, 11, 13}, TypeCase{Type::display, 15, 16}}) {
    EXPECT_EQ(a.size(c.key), c.at082) << static_cast<int>(c.key);
    EXPECT_EQ(b.size(c.key), c.at09) << static_cast<int>(c.key);
  }
  // Pointers to members let one loop compare plain fields of both metrics objects; the pair holds
  // the value at 0.82 first and at 0.9 second.
  const std::vector<std::pair<int Metrics::*, std::pair<int, int>>> sizes{
      {&Metrics::row_height, {25, 27}},         {&Metrics::product_row_height, {25, 27}},
      {&Metrics::header_height, {46, 50}},      {&Metrics::brand_header_height, {39, 43}},
      {&Metrics::logo_height, {23, 25}},        {&Metrics::status_height, {21, 23}},
      {&Metrics::button_pad_x, {10, 11}},       {&Metrics::button_pad_y, {5, 5}}};
  for (const auto& [member, want] : sizes) {
    EXPECT_EQ(a.*member, want.first);
    EXPECT_EQ(b.*member, want.second);
  }
  const Metrics one = scaled_metrics(1.0);
  EXPECT_EQ(one.size(Type::display), 18);
  EXPECT_EQ(one.space(Space::page_x), 16);
  EXPECT_EQ(one.row_height, 30);
  // Floors hold at a very small scale.
  const Metrics tiny = scaled_metrics(0.1);
  EXPECT_EQ(tiny.space(Space::xs), 2);
  EXPECT_EQ(tiny.size(Type::display), 8);
  EXPECT_EQ(tiny.row_height, 22);
  EXPECT_EQ(tiny.header_height, 40);
  EXPECT_EQ(tiny.button_pad_y, 3);
}

// A margin of 24 is kept on both sides, so 1024 x 600 leaves 976 x 552. With no known screen the
// result 1232 x 752 corresponds to an assumed 1280 x 800. The minimum of 480 x 360 is applied last
// and wins even on a 400 x 300 screen.
TEST(ThemeRules, FitSizeKeepsMarginAndMinimum) {
  EXPECT_EQ(fit_size(1180, 720, Extent{1920, 1080}), (Extent{1180, 720}));
  EXPECT_EQ(fit_size(1180, 720, Extent{1024, 600}), (Extent{976, 552}));
  EXPECT_EQ(fit_size(1180, 720, std::nullopt), (Extent{1180, 720}));
  EXPECT_EQ(fit_size(1400, 900, std::nullopt), (Extent{1232, 752}));
  EXPECT_EQ(fit_size(300, 200, Extent{1920, 1080}), (Extent{480, 360}));
  EXPECT_EQ(fit_size(900, 700, Extent{400, 300}, 24, 480, 360), (Extent{480, 360}));
}

TEST(ThemeRules, PlacementMaximisesOnTightScreensAndCentresOtherwise) {
  // 1180 of 1280 is about 92.2 % of the width and 720 of 800 is 90 % of the height, so the window
  // counts as tight and takes the whole screen.
  const Placement tight = plan_placement(1180, 720, 800, 520, true, Extent{1280, 800});
  EXPECT_TRUE(tight.maximised);
  EXPECT_EQ(tight.width, 1280);
  EXPECT_EQ(tight.height, 800);

  const Placement wide = plan_placement(1180, 720, 800, 520, true, Extent{1920, 1080});
  EXPECT_FALSE(wide.maximised);
  // Centred: (1920 - 1180) / 2 = 370 and (1080 - 720) / 2 = 180.
  EXPECT_EQ(wide.x, 370);
  EXPECT_EQ(wide.y, 180);
  EXPECT_EQ(wide.width, 1180);
  EXPECT_EQ(wide.height, 720);
  EXPECT_EQ(wide.min_width, 800);

  // 92 % of the width is tight too; without the request nothing is maximised.
  EXPECT_TRUE(plan_placement(1300, 600, 480, 360, true, Extent{1400, 1000}).maximised);
  EXPECT_FALSE(plan_placement(1180, 720, 800, 520, false, Extent{1280, 800}).maximised);

  // center_window of 420 x 140 with the default minimum height of 280.
  const Placement small = plan_placement(420, 140, 400, 280, false, Extent{1920, 1080});
  EXPECT_EQ(small.height, 280);
  EXPECT_EQ(small.width, 420);
}

// An exact match ignores case and returns the spelling of the candidate list. It beats a partial
// one, so Calibri wins over "Nunito Sans". A partial match returns the installed name, since that
// is the family that can really be loaded.
TEST(ThemeRules, FamilyPickPrefersExactThenContainedThenFallback) {
  const auto& c = kInterfaceFamilies;
  EXPECT_EQ(pick_family({"DejaVu Sans", "arial"}, c, kInterfaceFallback), "Arial");
  EXPECT_EQ(pick_family({"Nunito Sans", "Calibri"}, c, kInterfaceFallback), "Calibri");
  EXPECT_EQ(pick_family({"Nunito Sans", "DejaVu Sans"}, c, kInterfaceFallback), "Nunito Sans");
  EXPECT_EQ(pick_family({"NUNITO", "Arial"}, c, kInterfaceFallback), "Nunito");
  EXPECT_EQ(pick_family({"DejaVu Sans"}, c, kInterfaceFallback), "Segoe UI");
  EXPECT_EQ(pick_family({}, kMonoFamilies, kMonoFallback), "Consolas");
}

// The factor is the quotient rounded down and at least 1: 120 / 28 is 4.3, giving 4, and 40 / 28
// is 1.4, giving 1. Dropdown widths add 3 to the number of letters, not bytes: "Arşiv" has 5
// letters in 6 bytes and needs 8.
TEST(ThemeRules, ImagesAreReducedByAnIntegerFactor) {
  EXPECT_EQ(image_reduction(120, 28), 4);
  EXPECT_EQ(image_reduction(28, 28), 1);
  EXPECT_EQ(image_reduction(40, 28), 1);
  EXPECT_EQ(image_reduction(300, 36), 8);
  EXPECT_EQ(dropdown_width_chars("Aktarım"), 10);
  EXPECT_EQ(dropdown_width_chars("Arşiv"), 8);
}

// The count appears from two selected records on; none and one share the plain text. With
// transfers switched off the selection no longer matters.
TEST(AppRules, TransferButtonFollowsSettingAndSelection) {
  struct Case { bool enabled; int selected; const char* text; int width; bool active; };
  for (const Case& c : {Case{true, 3, "⬆  Aktar (3)", 14, true},
                        Case{true, 2, "⬆  Aktar (2)", 14, true},
                        Case{true, 1, "⬆  ERP'ye aktar", 16, true},
                        Case{true, 0, "⬆  ERP'ye aktar", 16, true},
                        Case{false, 3, "ERP aktarım — kapalı", 20, false}}) {
    const InvoiceButtonLook look = invoice_button_look(c.enabled, c.selected);
    EXPECT_EQ(look.text, c.text);
    EXPECT_EQ(look.width_chars, c.width);
    EXPECT_EQ(look.active, c.active);
  }
}

TEST(AppRules, StatusTonesAndLength) {
  EXPECT_EQ(tone_colors(Tone::normal).fill, Color::tree_head);
  EXPECT_EQ(tone_colors(Tone::normal).text, Color::text);
  EXPECT_EQ(tone_colors(Tone::warning).fill, Color::warning);
  EXPECT_EQ(tone_colors(Tone::success).fill, Color::success);
  EXPECT_EQ(tone_colors(Tone::error).fill, Color::danger);
  EXPECT_EQ(tone_colors(Tone::error).text, Color::primary_text);
  const std::string long_text(100, 'x');
  // The limit is 160 characters, not bytes. Of 212 letters the first 160 stay, which take 172
  // bytes here; a limit in bytes could split a Turkish letter in two.
  EXPECT_EQ(status_text_cut(long_text + "ğüşıöçĞÜŞİÖÇ" + long_text).size(),
            160u - 12u + 24u);  // 148 ASCII after 12 two-byte letters
}

}  // namespace
}  // namespace qorvel::ui
