// Choosing the ERP client from the settings.
#include <gtest/gtest.h>

#include "db/erp_factory.h"
#include "db/firebird_erp.h"
#include "util/errors.h"

namespace qorvel::erptest {
namespace {

// Returns the error text, or empty text when a client was created. Other exception types pass
// through and fail the test.
std::string error_of(const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
  try {
    db::create_erp_client(cfg, dbf);
  } catch (const RuntimeError& e) {
    return e.what();
  }
  return "";
}

TEST(ErpFactory, BackendFollowsThePendingListSource) {
  config::AppConfig cfg;
  config::DbSettingsFile dbf;
  dbf.firebird_enabled = true;
  dbf.firebird = config::FirebirdSettings{};
  // The source is enabled but cfg names no database file yet, so creation is refused.
  EXPECT_EQ(error_of(cfg, dbf), "Firebird kaynak seçili — .fdb yolu gerekli.");

  cfg.firebird.database = "/tmp/yok.fdb";
  cfg.sql.sequence_fatura = "FAT_GEN";
  // A blank generator name counts as unset and gives way to the default KASAHR_GEN, while FAT_GEN
  // is kept.
  cfg.sql.sequence_kasahr = " ";
  auto fb = db::create_erp_client(cfg, dbf);
  ASSERT_TRUE(fb->is_firebird());
  EXPECT_EQ(fb->sequences().fatura, "FAT_GEN");
  EXPECT_EQ(fb->sequences().kasahr, "KASAHR_GEN");

  // A separate source with only SQL enabled; cfg still holds the Firebird path, which must not
  // influence the choice.
  config::DbSettingsFile sql_source;
  sql_source.sql_enabled = true;
  sql_source.sql = config::SqlSettings{};
  EXPECT_EQ(error_of(cfg, sql_source), "SQL ERP ayarı yok — kontrol edilemez.");
  cfg.sql.database = "WOLVOX8";
  auto sql = db::create_erp_client(cfg, sql_source);
  EXPECT_FALSE(sql->is_firebird());
  EXPECT_EQ(sql->wolvox_db(), "WOLVOX8");
}

}  // namespace
}  // namespace qorvel::erptest
