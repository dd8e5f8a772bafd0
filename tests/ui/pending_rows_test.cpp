/*
 * Checks the functions that turn pending records into what the list shows: the status text, row
 * colours, cell texts, and the filter with its label. Records come from the row() builder or from
 * demo_rows(), and the functions are called directly, without a window or a QApplication.
 * filter_rows returns positions in the vector it was given, so the tests go back through that
 * vector to learn which records were found.
 */
#include <gtest/gtest.h>

#include "ui/main/demo_data.h"
#include "ui/main/pending_rows.h"

namespace qorvel::ui {
namespace {

// The product list is filled in by default, so a row is not muted unless a test empties its
// dataset.
db::BeklemeRow row(int64_t blkodu, std::string fatura_no = {}, std::string note = {},
                   std::string sube = {}) {
  db::BeklemeRow r;
  r.blkodu = blkodu;
  r.fatura_no = std::move(fatura_no);
  r.fis_notu = std::move(note);
  r.sube_kodu = std::move(sube);
  r.dataset = "<[ProductList]>[RecNo1]^BSTOKKODU=A</[ProductList]>";
  return r;
}

TEST(PendingRows, InvoicedByNumberOrNote) {
  struct Case { const char* no; const char* note; bool invoiced; const char* durum; };
  // A number made of blanks counts as none, and a number is trimmed before it is shown. The note
  // counts when it starts with the word after leading blanks, with a capital or small first
  // letter, but not when written all in capitals.
  for (const Case& c : {Case{"  ", "", false, "aktarılmadı"},
                        Case{"", "Faturalandı: GR0001", true, "faturalandı"},
                        Case{"", "  faturalandı", true, "faturalandı"},
                        Case{"", "FATURALANDI", false, "aktarılmadı"},
                        Case{" GR0001 ", "", true, "aktarıldı · GR0001"}}) {
    const auto r = row(1, c.no, c.note);
    EXPECT_EQ(is_invoiced(r), c.invoiced) << c.no << "|" << c.note;
    EXPECT_EQ(durum_text(r), c.durum) << c.no << "|" << c.note;
  }
}

TEST(PendingRows, BranchDecidesTheFillElseTheStripe) {
  struct Case { const char* sube; size_t pos; Color fill; };
  // A branch sets the fill whatever the position: "TRG2" at position 1 keeps its branch colour
  // instead of the stripe. An unknown branch has a colour of its own, and only rows without a
  // branch alternate by even and odd position.
  for (const Case& c : {Case{"Manisa Merkez", 0, Color::sube_man},
                        Case{"TRG2", 1, Color::sube_trg},
                        Case{"IZMIR", 0, Color::sube_other},
                        Case{"", 0, Color::surface},
                        Case{"", 1, Color::tree_alt},
                        Case{"", 2, Color::surface}}) {
    EXPECT_EQ(pending_row_look(row(1, "", "", c.sube), c.pos).fill, c.fill) << c.sube << c.pos;
  }
  auto empty = row(1, "", "", "TRG");
  empty.dataset.reset();
  EXPECT_TRUE(pending_row_look(empty, 0).muted);
  empty.dataset = "  ";
  EXPECT_TRUE(pending_row_look(empty, 0).muted);
  empty.dataset = " \u00A0\u2009\r\n";  // white space beyond ASCII is blank too
  EXPECT_TRUE(pending_row_look(empty, 0).muted);
  // Leading white space alone does not make a list blank; there is text after it.
  empty.dataset = "\u00A0<[ProductList]>";
  EXPECT_FALSE(pending_row_look(empty, 0).muted);
  EXPECT_FALSE(pending_row_look(row(1), 0).muted);
}

TEST(PendingRows, ProductRowsTakeOneColour) {
  // The flag wins over the amount: 497.0 with true is still the danger colour. Without the flag an
  // amount above zero gives the success fill, and zero falls back to the stripe.
  EXPECT_EQ(product_row_look(0, 497.0, true).fill, Color::danger_soft);
  EXPECT_EQ(product_row_look(0, 497.0, true).text, Color::danger);
  EXPECT_EQ(product_row_look(1, 360.0, false).fill, Color::success_bg);
  EXPECT_EQ(product_row_look(1, 0.0, false).fill, Color::tree_alt);
  EXPECT_EQ(product_row_look(2, 0.0, false).fill, Color::surface);
}

TEST(PendingRows, DemoRowsShowAsTheyWillLater) {
  const auto rows = demo_rows();
  ASSERT_EQ(rows.size(), 3u);
  const auto cells = pending_cells(rows[1]);
  EXPECT_EQ(cells[0], CHECK_OFF);
  EXPECT_EQ(cells[1], "10041");
  EXPECT_EQ(cells[2], "Paket Servis #88");
  // Amounts are shown the Turkish way, with a dot for thousands and a comma for decimals.
  EXPECT_EQ(cells[5], "1.240,50");
  EXPECT_EQ(cells[6], "MANISA");
  EXPECT_EQ(cells[7], "aktarıldı · EASF14280");
  EXPECT_EQ(pending_cells(rows[2])[5], "0,00");
  EXPECT_EQ(pending_row_look(rows[0], 0).fill, Color::sube_trg);
  EXPECT_EQ(pending_row_look(rows[1], 1).fill, Color::sube_man);
  EXPECT_TRUE(pending_row_look(rows[2], 2).muted);
  EXPECT_FALSE(rows[2].fat_tarihi.has_value());
  EXPECT_FALSE(rows[2].dataset.has_value());
  // The sample list: two blocks, "^B" separators, numbering kept.
  const std::string& list = *rows[0].dataset;
  // rfind with position 0 can match only at the very start, so this is a prefix check.
  EXPECT_EQ(list.rfind("<[ProductList]>[RecNo1]^BBLKODU=1^BSTOKKODU=ST02752", 0), 0u);
  EXPECT_NE(list.find("[RecNo2]^BBLKODU=2^BSTOKKODU=ST01100"), std::string::npos);
  EXPECT_NE(list.find("KPB_KDV_HARICFY=414.166666666667"), std::string::npos);
  // The sample holds the separator as the two characters ^ and B, not as the control byte.
  EXPECT_EQ(list.find('\x02'), std::string::npos);
}

TEST(PendingRows, NamelessRecordShowsADash) {
  auto r = row(7);
  r.bekleme_adi = "   ";
  EXPECT_EQ(pending_cells(r)[2], "—");
}

TEST(PendingRows, FilterHidesInvoicedAndSearchesEveryTextField) {
  std::vector<db::BeklemeRow> rows;
  // Keys run from 100 to 109, and the first three rows get the numbers EASF0 to EASF2, which makes
  // them invoiced.
  for (int i = 0; i < 10; ++i) rows.push_back(row(100 + i, i < 3 ? "EASF" + std::to_string(i) : ""));
  rows[5].unvani = "GRİ Market";
  rows[6].fis_notu = "grup siparişi";
  rows[1].bekleme_adi = "Gr masa";

  auto hidden = filter_rows(rows, "", true);
  EXPECT_EQ(hidden.shown.size(), 7u);
  EXPECT_EQ(hidden.label, "Gösterilen: 7  ·  Gizli (aktarılmış): 3");

  // Title, note and name match; the named record is invoiced and hidden.
  auto searched = filter_rows(rows, "  GR ", true);
  EXPECT_EQ(searched.label, "Gösterilen: 2 / 10");
  ASSERT_EQ(searched.shown.size(), 2u);
  EXPECT_EQ(rows[searched.shown[0]].blkodu, 105);
  EXPECT_EQ(rows[searched.shown[1]].blkodu, 106);

  // With hiding off, the invoiced "Gr masa" record joins the two found above.
  EXPECT_EQ(filter_rows(rows, "gr", false).shown.size(), 3u);
  EXPECT_EQ(filter_rows(rows, "easf1", false).shown.size(), 1u);
  EXPECT_EQ(filter_rows(rows, "105", false).shown.size(), 1u);
  EXPECT_EQ(filter_rows(rows, "", false).label, "Toplam: 10");
  // The three invoiced rows are cut off beforehand. Hiding is on but has nothing to hide, so the
  // label is the plain total.
  EXPECT_EQ(filter_rows(std::vector<db::BeklemeRow>(rows.begin() + 3, rows.end()), "", true).label,
            "Toplam: 7");
}

TEST(PendingRows, SearchReadsTurkishLettersAndKeepsEveryPlainMatch) {
  const std::vector<std::string> titles{"İlknur Yılmaz", "ILKNUR TEKSTIL", "ilknur", "Tarım Kredi",
                                        "TARIM A.Ş.", "tarim", "İLKNUR"};
  std::vector<db::BeklemeRow> rows;
  for (size_t i = 0; i < titles.size(); ++i) {
    // Keys are the title's position plus one, so the expected lists below count the titles from 1.
    rows.push_back(row(static_cast<int64_t>(i + 1)));
    rows.back().unvani = titles[i];
  }
  struct Case { const char* query; std::vector<int64_t> found; };
  for (const Case& c : {Case{"ilknur", {1, 2, 3, 7}}, Case{"İlknur", {1, 3, 7}}, Case{"İLKNUR", {1, 3, 7}},
                        Case{"ILKNUR", {2, 3}}, Case{"tarım", {4, 5}}, Case{"TARIM", {4, 5, 6}},
                        Case{"Tarım", {4, 5}}, Case{"tarim", {5, 6}}}) {
    std::vector<int64_t> found;
    for (size_t i : filter_rows(rows, c.query, false).shown) found.push_back(rows[i].blkodu);
    EXPECT_EQ(found, c.found) << c.query;
  }
}

}  // namespace
}  // namespace qorvel::ui
