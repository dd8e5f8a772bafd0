/*
 * Checks which pending records a workstation sees: the source is resolved first, its section then
 * supplies the branch code and the kaydeden names, and the filter mode decides which of the two
 * applies. Saving a name list goes the other way and changes the same section in the settings
 * file. The tests on files write JSON into a temporary environment and read it back through the
 * normal loaders, so they cover the path from disk to decision.
 */
#include <gtest/gtest.h>

#include "db/bekleme.h"
#include "db/bekleme_filter.h"
#include "temp_env.h"
#include "util/errors.h"

namespace qorvel::db {
namespace {

using config::Json;
using test::TempEnv;
using Names = std::vector<std::string>;

TEST(KaydedenList, ParseAndFormat) {
  struct Case {
    std::string raw;
    Names names;
  };
  // Comma, semicolon and bar all separate names. Names are trimmed, empty ones dropped, and
  // repeats that differ only in case keep the first spelling, so "Ali,ali;ALI|" gives just Ali.
  const Case cases[] = {
      {"a, b; c", {"a", "b", "c"}},
      {"Ali,ali;ALI|", {"Ali"}},
      {" ,;| ;; ", {}},
      {"", {}},
      {"  Ayşe ||| Veli ,ayşe", {"Ayşe", "Veli"}},
      {"İsmail;ismail", {"İsmail", "ismail"}},  // no Turkish case rule: İ is not i
  };
  for (const auto& c : cases) EXPECT_EQ(parse_kaydeden_list(c.raw), c.names) << c.raw;
  // Each entry is split again before joining: "a;B" yields a and B, and B is then dropped as a
  // repeat of b, which leaves b, a, c.
  EXPECT_EQ(format_kaydeden_list({" b ", "a;B", "", "c|"}), "b, a, c");
  EXPECT_EQ(format_kaydeden_list({}), "");
  EXPECT_EQ(filter_mode_label("sube"), "şube");
  EXPECT_EQ(filter_mode_label("kaydeden"), "kaydeden");
  EXPECT_EQ(filter_mode_label("x"), "x");
}

class FilterFile : public ::testing::Test {
 protected:
  config::DbSettingsFile load(const Json& j) {
    t.write(t.user_file(), j.dump());
    return config::load_db_settings_file(t.env);
  }
  Json saved() { return Json::parse(t.read(t.user_file())); }
  TempEnv t;
};

TEST_F(FilterFile, ModeFollowsTheStoredValueElseTheBranch) {
  struct Case {
    Json file;
    std::string mode;
    bool prompt;
  };
  // A recognised stored mode wins. Without one, or with an unknown one such as "other", a branch
  // code that is not blank gives sube and otherwise kaydeden applies. The user is asked for names
  // only in kaydeden mode with no usable name, and a filter made up of separators alone counts as
  // having none.
  const Case cases[] = {
      {{{"sql", {{"enabled", true}}}}, "kaydeden", true},
      {{{"sql", {{"enabled", true}, {"sube_kodu", " TRG "}}}}, "sube", false},
      {{{"bekleme_filter_mode", " KAYDEDEN"}, {"sql", {{"enabled", true}, {"sube_kodu", "TRG"}}}}, "kaydeden", true},
      {{{"bekleme_filter_mode", "kaydeden"}, {"sql", {{"enabled", true}, {"kaydeden_filter", ";|,"}}}},
       "kaydeden",
       true},
      {{{"bekleme_filter_mode", "kaydeden"}, {"firebird", {{"enabled", true}, {"kaydeden_filter", "ali"}}}},
       "kaydeden",
       false},
      {{{"bekleme_filter_mode", "other"}, {"sql", {{"enabled", true}, {"sube_kodu", "TRG"}}}}, "sube", false},
  };
  for (const auto& c : cases) {
    auto dbf = load(c.file);
    EXPECT_EQ(active_filter_mode(dbf), c.mode) << c.file.dump();
    EXPECT_EQ(needs_kaydeden_prompt(dbf), c.prompt) << c.file.dump();
  }
}

TEST_F(FilterFile, ActiveSectionFollowsTheSource) {
  // With both sections enabled and no stored source, Firebird is chosen, so the branch code comes
  // from there and SQLB is not used.
  auto dbf = load({{"sql", {{"enabled", true}, {"sube_kodu", "SQLB"}}},
                   {"firebird", {{"enabled", true}, {"sube_kodu", " FBB "}, {"kaydeden_filter", "a;b"}}}});
  EXPECT_EQ(resolve_bekleme_source(dbf), "firebird");
  EXPECT_EQ(active_sube_kodu(dbf), "FBB");
  EXPECT_EQ(active_kaydeden_filters(dbf), (Names{"a", "b"}));
  // A source whose section is missing resolves to no settings at all; callers have to handle the
  // empty result.
  EXPECT_FALSE(active_bekleme_settings(load({{"bekleme_source", "sql"}})).has_value());
}

TEST_F(FilterFile, ClientConfigurationErrors) {
  struct Case {
    Json file;
    const char* message;
  };
  const Case cases[] = {
      {{{"bekleme_source", "sql"}, {"sql", {{"enabled", false}, {"server", "s"}}}},
       "SQL bekleme kaynağı için sql.enabled=true gerekli."},
      {{{"bekleme_source", "firebird"}}, "Firebird bekleme kaynağı için firebird.enabled=true gerekli."},
      {Json::object(), "db.settings.json içinde bekleme_source: \"sql\" veya firebird.enabled=true tanımlayın."},
  };
  for (const auto& c : cases) {
    // The lambda writes the file before handing over the environment, so the loader reads this
    // case's content and not that of the case before.
    auto [cfg, dbf] = config::load_app_config([&] {
      t.write(t.user_file(), c.file.dump());
      return t.env;
    }());
    try {
      create_bekleme_client(cfg, dbf);
      ADD_FAILURE() << "no error for " << c.file.dump();
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(FilterFile, SaveChangesOnlyTheActiveFilterKey) {
  Json before = {{"bekleme_source", "sql"},
                 {"bekleme_filter_mode", "kaydeden"},
                 {"firebird", {{"enabled", false}, {"database", "/data/x.fdb"}}},
                 {"sql", {{"server", "srv"}, {"kaydeden_filter", "eski"}, {"sequence_fatura", "G1"}, {"enabled", true}}},
                 {"invoice", {{"kaydeden", "sa"}, {"enabled", true}}}};
  t.write(t.user_file(), util::dump_json(before));
  // The third name repeats the first in another case and the second loses its blanks, which leaves
  // "veli, Ali". The disabled section and the other keys must come back untouched.
  save_kaydeden_filter({"veli", " Ali ", "VELI"}, t.env);
  Json expected = before;
  expected["sql"]["kaydeden_filter"] = "veli, Ali";
  EXPECT_EQ(saved(), expected);
  EXPECT_EQ(saved().dump(), expected.dump());  // same key order

  save_kaydeden_filter_text("x|y", t.env);
  EXPECT_EQ(saved()["sql"]["kaydeden_filter"], "x, y");
  // A list without a single name is refused before anything is written, so the previous filter is
  // still in the file.
  EXPECT_THROW(save_kaydeden_filter_text(" ;, ", t.env), ValueError);
  EXPECT_EQ(saved()["sql"]["kaydeden_filter"], "x, y");
}

TEST_F(FilterFile, SaveWritesTheFirebirdSectionWhenBothAreEnabled) {
  load({{"sql", {{"enabled", true}}}, {"firebird", {{"enabled", true}, {"sube_kodu", "TRG"}}}});
  save_kaydeden_filter({"ali"}, t.env);
  // Besides the filter, the save records the source and mode that were in effect: Firebird because
  // it wins when both are enabled, and sube because that section has a branch code.
  Json j = saved();
  EXPECT_EQ(j["firebird"]["kaydeden_filter"], "ali");
  EXPECT_FALSE(j["sql"].contains("kaydeden_filter"));
  EXPECT_EQ(j["bekleme_source"], "firebird");
  EXPECT_EQ(j["bekleme_filter_mode"], "sube");
}

TEST_F(FilterFile, SaveRefusesToReplaceAnUnreadableFile) {
  t.write(t.user_file(), "{ broken");
  // The save throws and leaves the broken text as it was, because writing would replace everything
  // else the user had in that file. save_db_settings() differs here: it treats an unreadable file
  // as empty.
  EXPECT_THROW(save_kaydeden_filter({"ali"}, t.env), RuntimeError);
  EXPECT_EQ(t.read(t.user_file()), "{ broken");
}

}  // namespace
}  // namespace qorvel::db
