/*
 * Checks how loosely typed JSON becomes configuration values and how the configuration turns into
 * JSON and back. Flags go through coerce_bool(), sections through their own readers, and a value
 * that cannot be converted leaves the field at its default. The last test covers the administrator
 * password, which has a built-in default until a hash is stored.
 */
#include <gtest/gtest.h>

#include "config/app_config.h"

namespace qorvel::config {
namespace {

TEST(Coercion, FlagValues) {
  struct Case {
    Json value;
    bool def;
    bool expected;
  };
  // Text is trimmed and compared without regard to case, so "Evet " and " TRUE" are true, while
  // "no" and the empty string are false even against a true default. Numbers are true unless zero,
  // 0.5 included. Null gives back whatever default was passed in.
  const Case cases[] = {
      {true, false, true},        {false, true, false},      {"Evet ", false, true},
      {" TRUE", false, true},     {"1", false, true},        {"yes", false, true},
      {"no", true, false},        {"", true, false},         {0, true, false},
      {2, false, true},           {0.5, false, true},        {0.0, true, false},
      {nullptr, false, false},    {nullptr, true, true},     {Json::array({1}), true, true},
      {Json::object(), false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(coerce_bool(c.value, c.def), c.expected) << c.value.dump();
}

TEST(Sections, WrongTypesKeepDefaultsAndNumbersConvert) {
  // A number is accepted for a text field, so 17 becomes "17", but an array or null leaves the
  // default. The unknown key is ignored.
  Json fb = {{"port", "3051"}, {"host", Json::array()}, {"user", 17}, {"charset", nullptr}, {"extra", 1}};
  FirebirdSettings f = firebird_from_json(fb);
  EXPECT_EQ(f.port, 3051);
  EXPECT_EQ(f.host, "localhost");
  EXPECT_EQ(f.user, "17");
  EXPECT_EQ(f.charset, "UTF8");

  // Text with trailing letters and a number far beyond the integer range both fall back to 3050,
  // while the whole value 3052.0 is taken as 3052.
  EXPECT_EQ(firebird_from_json({{"port", "30x"}}).port, 3050);
  EXPECT_EQ(firebird_from_json({{"port", 3052.0}}).port, 3052);
  EXPECT_EQ(firebird_from_json({{"port", 1e30}}).port, 3050);

  Json inv = {{"kapali_fatura", "hayır"}, {"stok_kontrol", "evet"}, {"fatura_kesildi", nullptr},
              {"blsayackodu", nullptr},   {"carihr_borc_islem_turu", " 7 "}, {"kaydeden", false}};
  InvoiceDefaults d = invoice_from_json(inv);
  EXPECT_FALSE(d.kapali_fatura);
  EXPECT_TRUE(d.stok_kontrol);
  EXPECT_FALSE(d.fatura_kesildi);
  EXPECT_FALSE(d.blsayackodu.has_value());
  EXPECT_EQ(d.carihr_borc_islem_turu, 7);
  // Unlike the number 17 above, a JSON boolean is not turned into text, so the default name stays.
  EXPECT_EQ(d.kaydeden, "sa");
  // A null flag keeps the field's own default.
  EXPECT_TRUE(invoice_from_json({{"kapali_fatura", nullptr}}).kapali_fatura);
  EXPECT_EQ(invoice_from_json(Json::array()), InvoiceDefaults{});
}

TEST(AppConfigDict, RoundTripsInFieldOrder) {
  AppConfig c;
  c.sql.server = "srv\\SQLEXPRESS";
  // Clearing the optional number checks that "no value" is written as null and read back as empty,
  // not as the field's default.
  c.invoice.blsayackodu.reset();
  c.admin.password_hash = std::string(64, 'a');
  Json d = c.to_dict();
  std::vector<std::string> top;
  // The key order is compared as well as the content, which relies on the JSON type keeping its
  // insertion order.
  for (const auto& [k, v] : d.items()) top.push_back(k);
  EXPECT_EQ(top, (std::vector<std::string>{"firebird", "sql", "invoice", "admin"}));
  EXPECT_EQ(d["firebird"].begin().key(), "host");
  EXPECT_TRUE(d["invoice"]["blsayackodu"].is_null());
  AppConfig back = AppConfig::from_dict(d);
  EXPECT_EQ(back.sql, c.sql);
  EXPECT_EQ(back.invoice, c.invoice);
  EXPECT_EQ(back.admin, c.admin);
  EXPECT_EQ(AppConfig::from_dict(Json("x")).firebird, FirebirdSettings{});
}

TEST(AdminPassword, DefaultUntilAHashIsStored) {
  AppConfig c;
  EXPECT_EQ(default_admin_password(), "8052");
  EXPECT_TRUE(c.admin_verify(default_admin_password()));
  EXPECT_FALSE(c.admin_verify("8052 "));
  EXPECT_FALSE(c.admin_verify(""));
  c.admin_set_password("abc");
  // The digest is stored as text: 32 bytes of SHA-256 written as 64 lower-case hex digits.
  EXPECT_EQ(c.admin.password_hash.size(), 64u);
  EXPECT_EQ(c.admin.password_hash.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_TRUE(c.admin_verify("abc"));
  EXPECT_FALSE(c.admin_verify("abc "));
  EXPECT_FALSE(c.admin_verify(default_admin_password()));
  // sha256("lumen-hearth-v3k::abc")
  EXPECT_EQ(c.admin.password_hash, "cb510aceff4e4c9776030f1dc12e6f6dd42ad3468dde5bfd7ab08a8576e0b3b6");
}

}  // namespace
}  // namespace qorvel::config
