// Reading written invoices back: verification against their keys, and the
// STOKHR quantity repair.
#include <gtest/gtest.h>

#include <set>

#include "erp_fixture.h"
#include "invoice/stokhr_repair.h"
#include "invoice/transfer_verify.h"
#include "recording_connection.h"
#include "util/errors.h"

namespace qorvel::erptest {
namespace {

using invoice::CheckItem;
using invoice::TransferVerifyResult;

// Writes sample invoices to a test database, damages chosen rows with plain SQL, and compares what
// the verification and the quantity repair then report. A test usually goes from sample_invoice
// through write_invoice and exec to verify, whose result is read with failed() for the names of
// failing checks or with check() for one check's texts. The repair tests search by invoice number
// prefix and hand the list found to the fix. check() returns the first item of that name, or null
// when the check was not made; its pointer is good only as long as r lives.
const CheckItem* check(const TransferVerifyResult& r, const std::string& name) {
  for (const CheckItem& c : r.checks)
    if (c.name == name) return &c;
  return nullptr;
}

// The failed read-back checks; the amount checks are tested on invoices of
// the real service (tests/invoice/verify_tamper_test.cpp).
std::vector<std::string> failed(const TransferVerifyResult& r) {
  // A failing check whose name is missing here is silently left out of failed(), though it still
  // counts in r.ok. The names must match the verifier's texts letter for letter.
  static const std::set<std::string> read_back = {
      "Fatura kaydı", "Fatura no",        "Genel toplam",        "FATURAHR satır sayısı",
      "STOKHR satır sayısı", "Stok çıkış miktarı (KPB_CMIK)", "Belge iskontosu", "Satır İsk.1",
      "Satır KDV'li toplam", "Durum", "DB okuma"};
  std::vector<std::string> names;
  // Names keep the order of r.checks, so the expected lists have to be written in the order in
  // which the checks are made.
  for (const CheckItem& c : r.checks)
    if (!c.ok && read_back.count(c.name)) names.push_back(c.name);
  return names;
}

// The line and move keys come from the invoice as it was built, not from the database, so a row
// deleted since can be reported by its key. With nullopt as total no total check is made.
TransferVerifyResult verify(db::ErpClient& c, const TestInvoice& inv, std::optional<double> total) {
  db::InvoiceKeys k = inv.keys();
  return invoice::verify_invoice(c, inv.blkodu, inv.fatura_no, total, k.faturahr, k.stokhr);
}

class VerifyTest : public ErpDbTest {};

TEST_F(VerifyTest, FreshInvoiceIsConsistent) {
  auto c = client();
  TestInvoice inv = sample_invoice(301, "GR0301", 3, true);
  write_invoice(c, inv);
  TransferVerifyResult r = verify(c, inv, inv.genel);
  EXPECT_TRUE(r.ok) << ::testing::PrintToString(failed(r));
  EXPECT_EQ(r.summary_line(), "GR0301: Wolvox kaydı tutarlı");
  EXPECT_EQ(check(r, "Stok çıkış miktarı (KPB_CMIK)")->expected, "3 satırda miktar = CMIK");
  EXPECT_EQ(check(r, "Belge iskontosu")->actual, "ISK_KUL_1=0, tutar=0,00");
  // Amount texts use a decimal comma; the three lines add up to 30,00.
  EXPECT_EQ(check(r, "Satır KDV'li toplam")->actual, "30,00");
  // Here only the key and the number are passed, without line keys or a total, and the result must
  // still be good.
  EXPECT_TRUE(invoice::verify_blftkodu(c, inv.blkodu, "GR0301").ok);
}

// One kind of damage with the checks it must trip. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits and underscores.
struct FailureCase {
  const char* name;
  std::vector<std::string> sql;  // "{K}" is the invoice key, "{L}" the first line key, "{M}" its move key
  // In the order of r.checks; an empty list means that no check known to failed() may fail.
  std::vector<std::string> failing;
  // Added to the expected total alone; the stored rows stay as they are.
  double total_offset = 0.0;
  // Such failures carry names that failed() filters out, so without this flag a case with an empty
  // list would expect r.ok to be true.
  bool amounts_fail = false;  // the change also breaks what the lines add up to
};

// WithParamInterface adds GetParam() to a fixture that already brings its own test base.
class VerifyFailureTest : public ErpDbTest, public ::testing::WithParamInterface<FailureCase> {};

// Turns the marks into this invoice's keys. {L} and {M} belong to lines[0], so the invoice needs
// at least one line.
std::string fill(std::string sql, const TestInvoice& inv) {
  auto put = [&](const std::string& mark, int64_t v) {
    // Searching again from the start until nothing is found replaces repeated marks too, and it
    // ends because a number never contains a mark.
    for (size_t p; (p = sql.find(mark)) != std::string::npos;) sql.replace(p, mark.size(), std::to_string(v));
  };
  put("{K}", inv.blkodu);
  put("{L}", inv.lines[0].key);
  put("{M}", inv.lines[0].move_key);
  return sql;
}

TEST_P(VerifyFailureTest, IsDetected) {
  // Static, so that cases run in one process write different invoices: the first takes key 401 and
  // number GR0401.
  static int64_t next_key = 400;
  auto c = client();
  int64_t key = ++next_key;
  TestInvoice inv = sample_invoice(key, "GR0" + std::to_string(key), 3);
  // short_exit sets KPB_CMIK to 1, which must differ from the line's quantity to count as short.
  inv.lines[0].miktar = 10;
  write_invoice(c, inv);
  for (const std::string& sql : GetParam().sql) exec(fill(sql, inv));
  // The offset moves the total asked for, not the one stored: with 0.02 the check passes, with
  // 0.03 it fails.
  TransferVerifyResult r = verify(c, inv, inv.genel + GetParam().total_offset);
  EXPECT_EQ(failed(r), GetParam().failing);
  EXPECT_EQ(r.ok, GetParam().failing.empty() && !GetParam().amounts_fail);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyFailureTest,
    ::testing::Values(
        FailureCase{"total_within_tolerance", {}, {}, 0.02},
        FailureCase{"total_off", {}, {"Genel toplam"}, 0.03},
        FailureCase{"header_deleted", {"DELETE FROM FATURA WHERE BLKODU = {K}"}, {"Fatura kaydı"}},
        FailureCase{"header_marked_deleted", {"UPDATE FATURA SET SILINDI = 1 WHERE BLKODU = {K}"}, {"Fatura kaydı"}},
        FailureCase{"number_changed", {"UPDATE FATURA SET FATURA_NO = 'XX1' WHERE BLKODU = {K}"}, {"Fatura no"}},
        FailureCase{"line_missing",
                    {"DELETE FROM FATURAHR WHERE BLKODU = {L}"},
                    {"FATURAHR satır sayısı", "Satır KDV'li toplam"},
                    0.0,
                    true},
        FailureCase{"move_marked_deleted",
                    {"UPDATE STOKHR SET SILINDI = 1 WHERE BLKODU = {M}"},
                    {"STOKHR satır sayısı"}},
        FailureCase{"short_exit",
                    {"UPDATE STOKHR SET KPB_CMIK = 1, KPB_CMIK_M = NULL WHERE BLKODU = {M}"},
                    {"Stok çıkış miktarı (KPB_CMIK)"}},
        FailureCase{"exit_m_zero_not_compared", {"UPDATE STOKHR SET KPB_CMIK_M = 0 WHERE BLKODU = {M}"}, {}},
        FailureCase{"exit_m_null_taken_as_exit", {"UPDATE STOKHR SET KPB_CMIK_M = NULL WHERE BLKODU = {M}"}, {}},
        FailureCase{"document_discount_differs",
                    {"UPDATE FATURA SET ISK_KUL_1 = 1, ISK_TUTAR_1 = 5, TOPLAM_ISK_KPB = 3 WHERE BLKODU = {K}"},
                    {"Belge iskontosu"},
                    0.0,
                    true},
        FailureCase{"document_discount_agrees",
                    {"UPDATE FATURA SET ISK_KUL_1 = 1, ISK_TUTAR_1 = 5, TOPLAM_ISK_KPB = 5 WHERE BLKODU = {K}",
                     "UPDATE FATURAHR SET KPB_KDVLI_TUTAR = 99 WHERE BLKODU = {L}"},
                    {},
                    0.0,
                    true},
        FailureCase{"line_sum_off",
                    {"UPDATE FATURAHR SET KPB_KDVLI_TUTAR = 10.06 WHERE BLKODU = {L}"},
                    {"Satır KDV'li toplam"},
                    0.0,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VerifyTest, TextsOfTheFailures) {
  auto c = client();
  TestInvoice inv = sample_invoice(501, "GR0501", 3);
  inv.lines[0].miktar = 10;
  write_invoice(c, inv);
  // One short move counts twice in the exit check, first against its own quantity and then against
  // the invoice line, hence the two faulty rows in the text below.
  exec("UPDATE STOKHR SET KPB_CMIK = 1 WHERE BLKODU = ?", {inv.lines[0].move_key});
  exec("DELETE FROM FATURAHR WHERE BLKODU = ?", {inv.lines[2].key});
  // Ten mismatches come together here: the exit quantity, the line count, the line sum and seven
  // header totals.
  TransferVerifyResult r = verify(c, inv, std::nullopt);
  const CheckItem* exit = check(r, "Stok çıkış miktarı (KPB_CMIK)");
  EXPECT_EQ(exit->actual, "2 satır hatalı");
  EXPECT_EQ(exit->detail, "STOKHR 501001: CMIK=1 ≠ miktar=10; K1: stok çıkış 1 ≠ fatura satır 10");
  const CheckItem* lines = check(r, "FATURAHR satır sayısı");
  EXPECT_EQ(lines->expected, "3");
  EXPECT_EQ(lines->actual, "2");
  EXPECT_EQ(lines->detail, "eksik BLKODU: [50103]");
  // The line sum is short too, and seven header totals no longer add the lines up.
  EXPECT_EQ(r.summary_line(), "GR0501: 10 uyumsuzluk");
  // Without an expected total the check is left out, not listed as passed.
  EXPECT_EQ(check(r, "Genel toplam"), nullptr);

  // A key without an invoice gives an ordinary result with one failed check, not an exception.
  TransferVerifyResult gone = invoice::verify_blftkodu(c, 999999, "GR9999");
  ASSERT_EQ(gone.checks.size(), 1u);
  EXPECT_EQ(gone.checks[0].actual, "bulunamadı");
  EXPECT_FALSE(gone.ok);
}

TEST_F(VerifyTest, LinesMovedElsewhereAreReadByKeyInChunks) {
  StatementLog log;
  // The factory wraps each connection it makes, so that its statements are noted in log; log is
  // declared first and therefore outlives the client.
  db::FirebirdErpClient c([&] { return std::make_unique<RecordingConnection>(open(), log); });
  TestInvoice inv = sample_invoice(601, "GR0601", 1);
  write_invoice(c, inv);
  std::vector<int64_t> keys;
  // Keys 700000 to 700249 belong to no line of this invoice, so they have to be asked for by their
  // own keys.
  for (int i = 0; i < 250; ++i) keys.push_back(700000 + i);
  // Drops the statements of write_invoice, leaving those of the snapshot to be counted.
  log.entries.clear();
  invoice::InvoiceSnapshot snap = invoice::fetch_snapshot(c, inv.blkodu, keys);
  std::vector<size_t> chunk_sizes;
  // Each key is one bound parameter, so the parameter count is the chunk's size.
  for (const auto& [sql, params] : log.entries)
    if (sql.find("FATURAHR WHERE BLKODU IN") != std::string::npos) chunk_sizes.push_back(params.size());
  // 250 keys make one full chunk of 200 and a rest of 50.
  EXPECT_EQ(chunk_sizes, (std::vector<size_t>{200, 50}));
  // The invoice's own line is found although its key is not in the list; the unknown keys add
  // nothing.
  EXPECT_EQ(snap.lines.size(), 1u);
}

TEST_F(VerifyTest, ReadErrorBecomesAFailedResult) {
  // The return type is spelled out because a body that only throws would be deduced as void, which
  // cannot serve as a connection factory.
  db::FirebirdErpClient c([]() -> std::unique_ptr<db::Connection> { throw RuntimeError("bağlantı yok"); });
  // The exception must not leave the call: it becomes a result with one check, and its text takes
  // the place of the mismatch count in the summary.
  TransferVerifyResult r = invoice::verify_blftkodu(c, 5, "GR0005");
  ASSERT_EQ(r.checks.size(), 1u);
  EXPECT_EQ(r.checks[0].name, "DB okuma");
  EXPECT_EQ(r.error, "bağlantı yok");
  EXPECT_EQ(r.summary_line(), "GR0005: bağlantı yok");
}

TEST_F(VerifyTest, TrailsAreVerifiedInOrder) {
  auto c = client();
  TestInvoice inv = sample_invoice(701, "GR0701", 2);
  write_invoice(c, inv);
  archive::InvoiceTrail trail;
  trail.blftkodu = inv.blkodu;
  trail.fatura_no = inv.fatura_no;
  // One off, well past the 0.02 that still passes, so the total check has to fail.
  trail.toplam = inv.genel + 1;
  trail.faturahr_kodlari = inv.keys().faturahr;
  trail.stokhr_kodlari = inv.keys().stokhr;
  // A copy of the filled trail, wrong total included; the single Durum check below shows that an
  // undone trail's total is not compared.
  archive::InvoiceTrail undone = trail;
  undone.undone = true;
  archive::InvoiceTrail no_total = trail;
  // Zero stands for a total that is not known: the check is left out and the invoice passes.
  no_total.toplam = 0;
  auto results = invoice::verify_trails(c, {trail, undone, no_total});
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(failed(results[0]), std::vector<std::string>{"Genel toplam"});
  ASSERT_EQ(results[1].checks.size(), 1u);
  EXPECT_EQ(results[1].checks[0].name, "Durum");
  EXPECT_EQ(results[1].checks[0].actual, "geri alınmış");
  EXPECT_FALSE(results[1].ok);
  EXPECT_TRUE(results[2].ok);
  EXPECT_EQ(check(results[2], "Genel toplam"), nullptr);
}

// An undone trail agrees with an ERP that no longer holds its invoice; the
// invoice still standing under its number is the mismatch.
TEST_F(VerifyTest, AnUndoneTrailReadsAsUndoneWhileItsInvoiceIsGone) {
  struct Case {
    const char* name;
    const char* sql;  // what became of the invoice; empty: untouched
    bool ok;
    const char* summary;
  };
  // A key that now holds another number counts as gone, so a row under the key does not decide by
  // itself; the number has to match too.
  const Case cases[] = {
      {"deleted", "DELETE FROM FATURA WHERE BLKODU = ?", true, "geri alındı"},
      {"marked_deleted", "UPDATE FATURA SET SILINDI = 1 WHERE BLKODU = ?", true, "geri alındı"},
      {"key_holds_another_number", "UPDATE FATURA SET FATURA_NO = 'YN0001' WHERE BLKODU = ?", true, "geri alındı"},
      {"still_standing", "", false, "1 uyumsuzluk"},
  };
  auto c = client();
  int64_t key = 721;
  // Each case writes its own invoice under the next key, from 721 and GR0721 on, so the damage
  // done by one does not reach the next.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestInvoice inv = sample_invoice(key, "GR0" + std::to_string(key), 1);
    ++key;
    write_invoice(c, inv);
    if (*k.sql) exec(k.sql, {inv.blkodu});
    archive::InvoiceTrail trail;
    trail.blftkodu = inv.blkodu;
    trail.fatura_no = inv.fatura_no;
    trail.toplam = inv.genel;
    trail.undone = true;
    // Held by value, since the vector it comes from ends with this statement.
    const auto r = invoice::verify_trails(c, {trail}).at(0);
    EXPECT_EQ(r.ok, k.ok);
    EXPECT_EQ(r.summary_line(), inv.fatura_no + ": " + k.summary);
    // The status is the sole check on an undone trail, even with a total on record. A failed
    // ASSERT leaves the whole test, not just this case.
    ASSERT_EQ(r.checks.size(), 1u);
    EXPECT_EQ(r.checks[0].name, "Durum");
  }
}

TEST_F(VerifyTest, ARunIsReadOnOneConnectionAndAFailedReadStartsAfresh) {
  auto c = client();
  TestInvoice a = sample_invoice(711, "GR0711", 2);
  TestInvoice b = sample_invoice(712, "GR0712", 1);
  write_invoice(c, a);
  write_invoice(c, b);
  int opened = 0;
  db::FirebirdErpClient counting([&] {
    ++opened;
    return open();
  });
  archive::InvoiceTrail ta;
  ta.blftkodu = a.blkodu;
  ta.fatura_no = a.fatura_no;
  // Neither trail is given a total or row keys, so verification has just the key and number to go
  // by.
  archive::InvoiceTrail tb = ta;
  tb.blftkodu = b.blkodu;
  tb.fatura_no = b.fatura_no;
  for (const auto& r : invoice::verify_trails(counting, {ta, tb})) EXPECT_TRUE(r.ok) << r.summary_line();
  EXPECT_EQ(opened, 1);

  // The network drops once: that invoice fails, the next one is read on a new connection.
  opened = 0;
  db::FirebirdErpClient flaky([&]() -> std::unique_ptr<db::Connection> {
    // Throws on the first call alone; later calls connect.
    if (++opened == 1) throw RuntimeError("ağ bağlantısı koptu");
    return open();
  });
  const auto results = invoice::verify_blftkodlari(flaky, {a.blkodu, b.blkodu});
  ASSERT_EQ(results.size(), 2u);
  // With keys as the sole input there is no number to show, so the summary starts with the key,
  // 711.
  EXPECT_EQ(results[0].summary_line(), std::to_string(a.blkodu) + ": ağ bağlantısı koptu");
  EXPECT_TRUE(results[1].ok) << results[1].summary_line();
  // The failed attempt counts as well: one refused, one opened.
  EXPECT_EQ(opened, 2);
}

class RepairTest : public ErpDbTest {};

TEST_F(RepairTest, ShortExitIsFixedExactlyOnce) {
  auto c = client();
  TestInvoice inv = sample_invoice(801, "RP0012", 2);
  inv.lines[0].miktar = 10;
  write_invoice(c, inv);
  // Shortens all four quantity columns and leaves KPB_TUTARI alone, so that the amount can be
  // checked after the repair.
  exec("UPDATE STOKHR SET MIKTARI = 1, MIKTAR_2 = 1, KPB_CMIK = 1, KPB_CMIK_M = 1 WHERE BLKODU = ?",
       {inv.lines[0].move_key});
  auto found = invoice::find_stokhr_qty_mismatches(c, "RP");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].sh_blkodu, inv.lines[0].move_key);
  EXPECT_EQ(found[0].fatura_no, "RP0012");
  // The new quantity is the invoice line's 10, not the move's 1.
  EXPECT_DOUBLE_EQ(found[0].yeni_miktar(), 10.0);
  EXPECT_EQ(invoice::apply_stokhr_qty_fixes(c, found), 1);
  // The same list again changes nothing, so a second run on old findings has no effect.
  EXPECT_EQ(invoice::apply_stokhr_qty_fixes(c, found), 0);
  auto row = exec("SELECT MIKTARI, MIKTAR_2, KPB_CMIK, KPB_CMIK_M, KPB_TUTARI FROM STOKHR WHERE BLKODU = ?",
                  {inv.lines[0].move_key})
                 .rows.at(0);
  // Columns 0 to 3 are the quantities; column 4, the amount, must still be the line's net.
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(row[i].as_double(), 10.0);
  EXPECT_DOUBLE_EQ(row[4].as_double(), inv.lines[0].net());
  EXPECT_TRUE(invoice::find_stokhr_qty_mismatches(c, "RP").empty());
  EXPECT_TRUE(verify(c, inv, inv.genel).ok);
}

TEST_F(RepairTest, OnlyLiveTracedShortMovesUnderThePrefix) {
  auto c = client();
  // A move is traced to its invoice by an ENTEGRASYON marker beginning with FT_ or by its
  // EVRAK_NO. Breaking the marker alone therefore still finds it, and the foreign case has to
  // change both. FTX5 shows that the underscore is taken literally, where a bare SQL LIKE would
  // let it match X. At 9.9995 the gap to 10 is 0.0005, which counts as no shortage.
  struct Case {
    const char* name;
    const char* sql;  // applied to the short move {M} / its invoice {K}
    bool found;
  } cases[] = {
      {"plain", "", true},
      {"move deleted", "UPDATE STOKHR SET SILINDI = 1 WHERE BLKODU = {M}", false},
      {"invoice deleted", "UPDATE FATURA SET SILINDI = 1 WHERE BLKODU = {K}", false},
      {"foreign marker", "UPDATE STOKHR SET ENTEGRASYON = 'FTX5', EVRAK_NO = 'BAŞKA' WHERE BLKODU = {M}", false},
      {"number only", "UPDATE STOKHR SET ENTEGRASYON = 'FTX5' WHERE BLKODU = {M}", true},
      {"other FT_ marker", "UPDATE STOKHR SET ENTEGRASYON = 'FT_5', EVRAK_NO = 'BAŞKA' WHERE BLKODU = {M}", true},
      {"within tolerance", "UPDATE STOKHR SET KPB_CMIK = 9.9995 WHERE BLKODU = {M}", false},
      {"other prefix", "UPDATE FATURA SET FATURA_NO = 'RZ0001' WHERE BLKODU = {K}", false},
  };
  int64_t key = 900;
  for (const Case& k : cases) {
    ++key;
    TestInvoice inv = sample_invoice(key, "RQ" + std::to_string(key), 1);
    inv.lines[0].miktar = 10;
    write_invoice(c, inv);
    // Runs before the case's own SQL, which may set the quantity again, as the tolerance case
    // does.
    exec("UPDATE STOKHR SET KPB_CMIK = 1 WHERE BLKODU = ?", {inv.lines[0].move_key});
    if (*k.sql) exec(fill(k.sql, inv));
    auto found = invoice::find_stokhr_qty_mismatches(c, "RQ");
    EXPECT_EQ(found.size(), k.found ? 1u : 0u) << k.name;
    exec("DELETE FROM FATURA WHERE BLKODU = ?", {inv.blkodu});  // out of the next case's way
  }
  // One letter between blanks is refused instead of searched for.
  EXPECT_THROW(invoice::find_stokhr_qty_mismatches(c, " R "), ValueError);
  EXPECT_EQ(invoice::apply_stokhr_qty_fixes(c, {}), 0);
}

TEST_F(RepairTest, NonPositiveQuantityIsSkipped) {
  auto c = client();
  TestInvoice inv = sample_invoice(990, "RS0990", 1);
  write_invoice(c, inv);
  // Built by hand, without the search, to show that the fix itself turns away quantities of zero
  // or less.
  invoice::StokhrMismatch m;
  m.sh_blkodu = inv.lines[0].move_key;
  m.hr_miktar = 0;
  EXPECT_EQ(invoice::apply_stokhr_qty_fixes(c, {m}), 0);
  m.hr_miktar = -3;
  EXPECT_EQ(invoice::apply_stokhr_qty_fixes(c, {m}), 0);
  // The label uses a decimal point, unlike the verification's amount texts, and rounds away
  // floating-point noise.
  EXPECT_EQ(invoice::qty_label(2.5), "2.5");
  EXPECT_EQ(invoice::qty_label(7.0000000001), "7");
}

}  // namespace
}  // namespace qorvel::erptest
