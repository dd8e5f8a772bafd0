#pragma once
// A pending-list client that holds nothing and changes nothing; test doubles
// derive from it and answer only the operations their test reaches.
#include "db/bekleme.h"

namespace qorvel::test_support {

class NullBeklemeClient : public db::BeklemeClient {
 public:
  std::pair<bool, std::string> test_connection() override { return {true, ""}; }
  std::vector<db::BeklemeRow> list_bekleme(int) override { return {}; }
  std::vector<std::string> list_kaydeden() override { return {}; }
  std::optional<db::BeklemeRow> get_bekleme(int64_t) override { return std::nullopt; }
  void update_fis_notu(int64_t, const std::string&) override {}
  void update_fatura_no(int64_t, const std::string&) override {}
  int64_t update_bekleme_dataset(int64_t, const std::string&, double, const std::optional<std::string>&,
                                 const std::optional<std::string>&, const std::optional<std::string>&) override {
    return 0;
  }
  std::optional<db::BeklemeFullRecord> get_bekleme_full(int64_t) override { return std::nullopt; }
  int64_t delete_bekleme(int64_t) override { return 0; }
  void insert_bekleme_full(const db::BeklemeFullRecord&) override {}
  bool exists_bekleme(int64_t) override { return false; }
  std::vector<std::string> list_sube_kodlari() override { return {}; }
};

}  // namespace qorvel::test_support
