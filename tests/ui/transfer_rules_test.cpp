/*
 * Pins down the plain rules and texts behind moving held records into ERP invoices: which rows
 * qualify, when rows may merge, how results are summarised, and how the kasa box is filled. The
 * tests build rows or tallies in memory and compare returned values and exact Turkish strings, so
 * a change in wording, spacing or order fails here. Some tests reuse one config or tally and
 * change it step by step, so their later expectations depend on the earlier assignments.
 */
#include <gtest/gtest.h>

#include "ui/transfer/preview_kasa.h"
#include "ui/transfer/transfer_rules.h"

namespace qorvel::ui {
namespace {

const char* kOneProduct = "<[ProductList]>[RecNo1]^BSTOKKODU=A^BMIKTARI=1</[ProductList]>";

// The defaults give a row that qualifies for transfer: a customer code, one product and no invoice
// number. Each test overrides just the field it is about.
db::BeklemeRow rec(int64_t blkodu, std::string cari = "AK01", bool products = true,
                   std::string fatura_no = {}, std::string name = {}) {
  db::BeklemeRow r;
  r.blkodu = blkodu;
  r.carikodu = std::move(cari);
  r.fatura_no = std::move(fatura_no);
  r.bekleme_adi = std::move(name);
  if (products) r.dataset = kOneProduct;
  return r;
}

TEST(TransferRules, CandidatesSkipInvoicedAndEmptyInOrder) {
  // Row 1 drops out for its invoice number and row 3 for its missing products; the reasons keep
  // input order.
  auto split = filter_invoice_candidates({rec(1, "AK01", true, "GR1"), rec(2), rec(3, "AK01", false)});
  ASSERT_EQ(split.valid.size(), 1u);
  EXPECT_EQ(split.valid[0].blkodu, 2);
  EXPECT_EQ(split.skipped, (std::vector<std::string>{"BLKODU 1: zaten aktarılmış",
                                                     "BLKODU 3: DATASET ürün yok"}));
  EXPECT_EQ(no_candidate_text(split.skipped),
            "Aktarılacak uygun kayıt yok.\n\nBLKODU 1: zaten aktarılmış\nBLKODU 3: DATASET ürün yok");
  EXPECT_EQ(no_candidate_text({}), "Aktarılacak uygun kayıt yok.");
}

TEST(TransferRules, MergeNeedsExactlyOneCustomer) {
  // Codes are trimmed and blank ones ignored, so these three rows count as the single customer
  // AK01.
  EXPECT_FALSE(merge_customer_error({rec(1, " AK01"), rec(2, ""), rec(3, "AK01 ")}));
  // The codes are listed sorted, not in row order: AK02 comes first in the input but second in the
  // text.
  EXPECT_EQ(*merge_customer_error({rec(1, "AK02"), rec(2, "AK01")}),
            "Tek fatura için tüm kayıtların aynı cari kodu olması gerekir.\n"
            "Bulunan cariler: AK01, AK02");
  // Having no customer at all is an error too, with a dash in place of the list.
  EXPECT_EQ(*merge_customer_error({rec(1, " ")}),
            "Tek fatura için tüm kayıtların aynı cari kodu olması gerekir.\nBulunan cariler: —");
}

TEST(TransferRules, MergeNoteNamesSixThenCounts) {
  std::vector<db::BeklemeRow> rows;
  // Only row 2 has a name, which is trimmed; the others fall back to their number. Six of eight
  // are labelled, leaving +2.
  for (int i = 1; i <= 8; ++i) rows.push_back(rec(i, "AK01", true, "", i == 2 ? " Masa 2 " : ""));
  EXPECT_EQ(merge_note(rows), "8 bekleme birleşik · #1, Masa 2, #3, #4, #5, #6, +2");
}

TEST(TransferRules, DefaultKasaAndEvrakHint) {
  config::InvoiceDefaults inv;
  EXPECT_EQ(invoice_default_kasa(inv, "manisa-1"), "Manisa");
  EXPECT_EQ(invoice_default_kasa(inv, "TRG"), "MERKEZ KASA");
  // A name of only spaces counts as unset, so the result stays the same.
  inv.kasa_adi_trg = "  ";
  EXPECT_EQ(invoice_default_kasa(inv, "TRG"), "MERKEZ KASA");
  inv.kasa_adi = " Ana Kasa ";
  EXPECT_EQ(invoice_default_kasa(inv, "MANISA"), "Ana Kasa");
  EXPECT_EQ(evrak_hint(inv), "GR");
  inv.evrak_no_man = " MN";
  EXPECT_EQ(evrak_hint(inv), "MN");
  // evrak_no_man is still set here, which shows that evrak_no_trg takes precedence.
  inv.evrak_no_trg = "TR";
  EXPECT_EQ(evrak_hint(inv), "TR");
}

TEST(TransferRules, BatchSummaryCutsErrorsAndPicksTone) {
  BatchTally t;
  t.total = 8;
  t.ok = 1;
  t.archived = 1;
  t.skipped = {"BLKODU 9: zaten aktarılmış"};
  // Seven errors against a limit of six: the seventh is replaced by the "+1" line.
  for (int i = 1; i <= 7; ++i) t.errors.push_back(blkodu_line(i, "hata"));
  const std::string s = batch_summary(t, "\n\nWolvox kontrolü:\n• ok");
  // The deletion count is measured against successful transfers, 1/1, not against the total of 8.
  EXPECT_EQ(s.substr(0, s.find("\n\nHatalar")),
            "ERP aktarım: 1/8 başarılı.\nBeklemeden silinen: 1/1\nAtlanan: 1\n• BLKODU 9: zaten aktarılmış");
  EXPECT_NE(s.find("BLKODU 6: hata\n\n… (+1 hata daha — Aktarım logu menüsünden tümü)\n\nWolvox"),
            std::string::npos);
  EXPECT_EQ(s.find("BLKODU 7: hata"), std::string::npos);
  EXPECT_EQ(batch_tone(t), Tone::warning);
  // Without errors, one success out of eight is enough for the success tone, despite the skipped
  // row. With no success the tone is error, even though the error list is empty.
  t.errors.clear();
  EXPECT_EQ(batch_tone(t), Tone::success);
  t.ok = 0;
  t.archived = 0;
  EXPECT_EQ(batch_tone(t), Tone::error);
  // With nothing transferred and no errors, the verification text passed in is left out.
  EXPECT_EQ(batch_summary(t, "\n\nWolvox"), "ERP aktarım: 0/8 başarılı.\nBeklemeden silinen: 0/0\n"
                                            "Atlanan: 1\n• BLKODU 9: zaten aktarılmış");
}

TEST(TransferRules, BatchStatusLineTellsTheOutcomeInItsTone) {
  struct Case {
    int total, ok, errors, skipped, stopped;
    const char* line;
    Tone tone;
  };
  // Zero counts leave no trace in the line. Stopping early gives a warning even without errors, as
  // in 2 of 5 with 3 not started.
  const Case cases[] = {
      {3, 3, 0, 0, 0, "3/3 aktarıldı", Tone::success},
      {115, 77, 38, 0, 0, "77/115 aktarıldı · 38 hata", Tone::warning},
      {2, 0, 2, 1, 0, "0/2 aktarıldı · 2 hata · 1 atlandı", Tone::error},
      {5, 2, 0, 0, 3, "2/5 aktarıldı · durduruldu, 3 başlatılmadı", Tone::warning},
      {5, 0, 1, 0, 4, "0/5 aktarıldı · 1 hata · durduruldu, 4 başlatılmadı", Tone::error},
  };
  for (const Case& c : cases) {
    BatchTally t;
    t.total = c.total;
    t.ok = c.ok;
    t.errors.assign(static_cast<size_t>(c.errors), "BLKODU 1: hata");
    t.skipped.assign(static_cast<size_t>(c.skipped), "BLKODU 2: zaten aktarılmış");
    t.stopped = c.stopped;
    EXPECT_EQ(transfer::batch_status_line(t), c.line);
    EXPECT_EQ(batch_tone(t), c.tone) << c.line;
  }
}

TEST(TransferRules, MergedSummaryAndStatusLine) {
  MergedOutcome m{"Fatura GR1 oluşturuldu.", 3, 2, 1, {blkodu_line(7, "aktarıldı ama beklemeden silinemedi")}};
  const std::string s = merged_summary(m, "");
  EXPECT_EQ(s, "Fatura GR1 oluşturuldu.\nBeklemeden silinen: 2/3\nAtlanan: 1\n\nHatalar:\n"
               "• BLKODU 7: aktarıldı ama beklemeden silinemedi");
  // Each line break becomes a separator, so the empty line leaves two in a row.
  EXPECT_EQ(summary_status_line("a\nb\n\nc"), "a · b ·  · c");
  EXPECT_EQ(summary_status_line(std::string(200, 'x')).size(), 160u);
}

TEST(TransferRules, VerifyDeleteAndResultWindowTexts) {
  std::vector<std::string> lines(10, "GR1: tamam");
  const std::string v = verify_summary_text(lines);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(v.rfind("\n\nWolvox kontrolü:\n• GR1: tamam", 0), 0u);
  EXPECT_NE(v.find("\n… (+2 fatura daha)"), std::string::npos);
  EXPECT_EQ(delete_summary(2, 2, {}), "Silinen: 2/2");
  EXPECT_EQ(delete_summary(1, 2, {"BLKODU 4: silinemedi"}), "Silinen: 1/2\n\nBLKODU 4: silinemedi");
  // Length matters only when the flag is true; the limit then lies exactly at 420.
  EXPECT_FALSE(needs_result_window(std::string(500, 'x'), false));
  EXPECT_FALSE(needs_result_window(std::string(419, 'x'), true));
  EXPECT_TRUE(needs_result_window(std::string(420, 'x'), true));
}

TEST(PreviewKasa, ChoicesAndLateList) {
  EXPECT_EQ(kasa_choices({}, "Merkez"), std::vector<std::string>{"Merkez"});
  // Blank names are dropped, and a match that differs only in case keeps the list's spelling
  // instead of adding a second entry.
  EXPECT_EQ(kasa_choices({" ", "MERKEZ"}, "merkez"), std::vector<std::string>{"MERKEZ"});
  EXPECT_EQ(pick_default_kasa({"A", "MERKEZ"}, "merkez"), "MERKEZ");
  EXPECT_EQ(pick_default_kasa({"A"}, ""), "A");
  // The dotted capital İ does not fold to i.
  EXPECT_EQ(kasa_choices({"İSTASYON"}, "istasyon").size(), 2u);

  const std::vector<std::string> erp{"MERKEZ KASA", "ŞUBE KASA"};
  auto up = set_kasalar_update(erp, std::string("MERKEZ KASA"), "Merkez", "Merkez");
  EXPECT_EQ(up.names, erp);
  EXPECT_EQ(up.text, "MERKEZ KASA");
  // "Merkez" is not equal to "MERKEZ KASA", so it is put in front of the list and the user's text
  // survives.
  up = set_kasalar_update(erp, std::string("Merkez"), "Merkez", "Merkez");
  EXPECT_EQ(up.names, (std::vector<std::string>{"Merkez", "MERKEZ KASA", "ŞUBE KASA"}));
  EXPECT_EQ(up.text, "Merkez");
  // An empty list leaves the existing choices alone, and with no current text the third argument
  // is used.
  up = set_kasalar_update({}, std::nullopt, "Son", "x");
  EXPECT_FALSE(up.replace_list);
  EXPECT_EQ(up.text, "Son");
  EXPECT_EQ(kasa_box_state(false, true), KasaBoxState::disabled);
  EXPECT_EQ(kasa_box_state(true, false), KasaBoxState::free_text);
  EXPECT_EQ(kasa_box_state(true, true), KasaBoxState::pick_list);
}

}  // namespace
}  // namespace qorvel::ui
