#pragma once
// A fresh embedded Firebird store per test suite, a Firebird ERP client on it,
// and a compact invoice writer for the read-back tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/firebird_erp.h"
#include "support/fb_test_db.h"

namespace qorvel::erptest {

class ErpDbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  static std::unique_ptr<db::Connection> open();
  static db::FirebirdErpClient client();
  // Runs one statement in its own committed transaction.
  static db::ResultSet exec(const std::string& sql, const db::Params& params = {});
  static int64_t count(const std::string& table, const std::string& where, const db::Params& params = {});
  // Records this attachment has read so far, through an index or without one.
  // Commits first: the monitoring tables answer from a snapshot per transaction.
  static int64_t records_read(db::Connection& con, bool indexed);

 private:
  static std::unique_ptr<qorvel::testing::FbTestDb> db_;
};

struct TestLine {
  int64_t key = 0;
  int64_t move_key = 0;
  std::string stokkodu;
  double miktar = 1.0;
  double kdvli = 0.0;  // KPB_KDVLI_TUTAR
  // The VAT-exclusive amount and unit price the program derives (VAT 20).
  double net() const;
  double unit() const;
};

struct TestInvoice {
  int64_t blkodu = 0;
  std::string fatura_no;
  double genel = 0.0;
  std::vector<TestLine> lines;
  int64_t carihr_borc = 0;      // 0: none
  int64_t carihr_tahsilat = 0;  // closed invoices
  int64_t kasahr = 0;
  db::InvoiceKeys keys() const;
};

// Writes the invoice's rows through the client's insert and commits.
void write_invoice(db::ErpClient& client, const TestInvoice& inv);
// An invoice of n lines (quantities 1..n, VAT-inclusive amounts 10 each) with
// keys derived from `blkodu`.
TestInvoice sample_invoice(int64_t blkodu, const std::string& fatura_no, int lines, bool kapali = false);

}  // namespace qorvel::erptest
