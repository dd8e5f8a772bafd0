// Rules of the pending list's detail pane and of the two small dialogs,
// without widgets.
#include <gtest/gtest.h>

#include "parser/iskonto.h"
#include "ui/main/detail_rules.h"
#include "ui/transfer/erp_choice.h"
#include "util/errors.h"
#include "ui/main/kaydeden_choice.h"
#include "ui/main/pending_rows.h"
#include "ui/transfer/stok_uyari_rows.h"

namespace qorvel::ui {
namespace {

// Calls the rule functions on hand-built values and pins their exact texts, matches and totals.
// The cases cover what the detail pane shows, which recorders start out chosen, how a shortage is
// worded and tied to its sales, and the message for incomplete ERP settings. Tests with many
// inputs loop over a local table and add the case to the failure message, since the line number
// alone would not tell which one failed.
parser::BeklemeProduct product(int rec, std::string kod, std::string barkod, std::string ad, double miktar,
                               double kdv, double dahilfy) {
  parser::BeklemeProduct p;
  p.rec_no = rec;
  p.stok_kodu = std::move(kod);
  p.barkodu = std::move(barkod);
  p.stok_adi = std::move(ad);
  p.miktari = miktar;
  p.kdv_orani = kdv;
  p.kpb_kdv_dahilfy = dahilfy;
  // Keeps the line total in step with price and quantity: 10 at 2.5 gives 25, the "25,00" expected
  // in ProductCells.
  p.kpb_kdv_dahiltutar = dahilfy * miktar;
  return p;
}

TEST(ListRules, InvoicedByNumberOrPlainLowerCasedNote) {
  // Two spaces do not count as an invoice number, and leading spaces do not hide the mark in a
  // note. A number gives "aktarıldı" with the trimmed number; a note alone gives "faturalandı".
  struct Case {
    std::string fatura_no, note;
    bool invoiced;
    std::string durum;
  } cases[] = {
      {"  ", "", false, "aktarılmadı"},
      {"", "Faturalandı: GR0001", true, "faturalandı"},
      {"", "  faturalandı", true, "faturalandı"},
      {"", "FATURALANDI: GR0001", false, "aktarılmadı"},  // plain lower-casing gives "faturalandi"
      {" GR0002 ", "", true, "aktarıldı · GR0002"},
  };
  for (const auto& c : cases) {
    db::BeklemeRow row;
    row.fatura_no = c.fatura_no;
    row.fis_notu = c.note;
    EXPECT_EQ(is_invoiced(row), c.invoiced) << c.fatura_no << "|" << c.note;
    EXPECT_EQ(durum_text(row), c.durum) << c.fatura_no << "|" << c.note;
  }
}

TEST(ListRules, ProductCells) {
  // The name has 45 letters to show the cut at 40, and both code and barcode are filled to show
  // which one is taken.
  auto p = product(3, "ST01", "869000", std::string(45, 'A'), 2.5, 20, 10);
  const auto cells = product_cells(p);
  EXPECT_EQ(cells[0], CHECK_OFF);
  EXPECT_EQ(cells[1], "3");
  EXPECT_EQ(cells[2], "869000");  // the barcode wins
  EXPECT_EQ(cells[3], std::string(40, 'A'));
  EXPECT_EQ(cells[4], "2.5");
  // Rate and quantity keep a decimal point and at least one decimal, while the money cell has a
  // decimal comma.
  EXPECT_EQ(cells[5], "20.0");
  EXPECT_EQ(cells[6], "25,00");
  auto bare = product(1, "", "", "", 1, 0, 0);
  EXPECT_EQ(product_cells(bare)[2], "—");
  EXPECT_EQ(product_cells(bare)[3], "—");
  EXPECT_EQ(product_cells(bare)[4], "1.0");
}

TEST(ListRules, ProductSelectionLabelAndButton) {
  EXPECT_EQ(product_selection_label(0, 3, 0).text, "Seçili: 0/3");
  EXPECT_FALSE(product_selection_label(0, 3, 0).active);
  // With no products at all the "/0" is left out.
  EXPECT_EQ(product_selection_label(0, 0, 0).text, "Seçili: 0");
  // The amount joins the label once something is selected, with a point for thousands and a comma
  // for decimals.
  const auto two = product_selection_label(2, 3, 1240.5);
  EXPECT_EQ(two.text, "Seçili: 2/3  ·  KDV dahil 1.240,50 ₺");
  EXPECT_TRUE(two.active);
  EXPECT_EQ(product_transfer_text(0), "⬆  Aktar");
  EXPECT_EQ(product_transfer_text(2), "⬆  Aktar (2)");
}

TEST(ListRules, SelectedTotalFollowsTheDocumentDiscount) {
  std::vector<parser::BeklemeProduct> all{product(1, "A", "", "A", 1, 20, 100),
                                          product(2, "B", "", "B", 1, 20, 100)};
  db::BeklemeRow row;
  row.toplam = 180.0;  // 10 % off the 200 of the products
  const std::vector<parser::BeklemeProduct> one{all[0]};
  // The discount is found over all products and then applied to the chosen one: 180 against 200 is
  // 10 %, so a line of 100 becomes 90. Measured against the chosen 100 alone, 180 would not give
  // that rate.
  const double expected = parser::net_genel_after_iskonto(
      one, parser::detect_alt_iskonto(180.0, all, std::nullopt));
  // Ties the reference value to a known number, give or take a cent of rounding; the next check
  // alone would compare the function with the same parser calls.
  EXPECT_NEAR(expected, 90.0, 0.011);
  EXPECT_DOUBLE_EQ(selected_products_kdv_dahil(row, all, one), expected);
  // Without a record: the plain sum of the line totals.
  EXPECT_DOUBLE_EQ(selected_products_kdv_dahil(std::nullopt, all, one), 100.0);
}

TEST(ListRules, DetailTexts) {
  db::BeklemeRow row;
  row.blkodu = 42;
  row.carikodu = "AK1";
  // The first dash is the separator, the second stands for the empty title.
  EXPECT_EQ(cari_chip_text(row), "AK1 — —");
  EXPECT_EQ(receipt_note_text(row), "(aktarılmadı)");
  row.fatura_no = "GR7";
  row.fis_notu = "not";
  // With both present the invoice number takes the first line and the note follows it.
  EXPECT_EQ(receipt_note_text(row), "Fatura no: GR7\nnot");
  // One selected record is named with its product count; with several, their number comes first
  // and the product count is dropped.
  EXPECT_EQ(selection_status_text(1, 42, 3), "Seçili: BLKODU 42 · 3 ürün");
  EXPECT_EQ(selection_status_text(3, 42, 3), "3 kayıt seçili · BLKODU 42");
}

TEST(ListRules, PartialHistoryRowAndBox) {
  archive::PartialTransferEvent e;
  e.created_at = "2026-09-12T14:03:55";
  e.fatura_no = "GR9";
  e.transferred_total = 1240.5;
  e.remaining_total = 10;
  e.remaining_count = 2;
  // The second product has no name, so its line in the box falls back to the stock code ST2. A
  // whole quantity is written "x1" here, not "1.0" as in the product cells.
  e.products = {{1, "ST1", "", "Kablo", 2.5, 1000.5}, {2, "ST2", "", "", 1, 240}};
  const auto cells = partial_history_cells(e);
  // The time is cut to the minute, not rounded: 14:03:55 becomes 14:03.
  EXPECT_EQ(cells[0], "12.09.2026 14:03");
  EXPECT_EQ(cells[1], "GR9");
  EXPECT_EQ(cells[3], "1.240,50");
  EXPECT_EQ(cells[4], "2 ü.");
  EXPECT_EQ(partial_transfer_detail_text(e),
            "Fatura: GR9\nZaman: 12.09.2026 14:03\nAktarılan tutar: 1.240,50 ₺\n"
            "Kalan toplam: 10,00 ₺ · 2 ürün\n\nAktarılan ürünler:\n"
            "  • Kablo  x2.5  = 1.000,50 ₺\n  • ST2  x1  = 240,00 ₺");
  // An event with nothing filled in must still give readable text: dashes for time and invoice
  // number, and a placeholder where the products would be listed.
  archive::PartialTransferEvent empty;
  EXPECT_EQ(partial_history_cells(empty)[0], "—");
  EXPECT_EQ(partial_history_cells(empty)[1], "—");
  EXPECT_NE(partial_transfer_detail_text(empty).find("Fatura: —\n"), std::string::npos);
  EXPECT_NE(partial_transfer_detail_text(empty).find("\n  (ürün detayı yok)"), std::string::npos);
}

TEST(KaydedenChoice, StartAndResult) {
  // preselected holds the positions of offers that match a current name; manual holds the current
  // names that match no offer.
  struct Case {
    std::vector<std::string> offered;
    std::string current;
    std::vector<size_t> preselected;
    std::string manual;
  } cases[] = {
      {{"ALI", "Ayşe"}, "ali, VELİ", {0}, "VELİ"},
      // Full case folding turns the dotted capital İ into i + U+0307.
      {{"ALİ"}, "ali", {}, "ali"},
      {{" ", "Ayşe", ""}, "", {}, ""},
  };
  for (const auto& c : cases) {
    const auto start = kaydeden_choice_start(c.offered, c.current);
    EXPECT_EQ(start.preselected, c.preselected) << c.current;
    EXPECT_EQ(start.manual, c.manual) << c.current;
  }
  EXPECT_EQ(kaydeden_choice_start({" ", "Ayşe", ""}, "").names, std::vector<std::string>{"Ayşe"});

  EXPECT_EQ(kaydeden_choice_result({"ALI"}, "VELİ"), "ALI, VELİ");
  EXPECT_EQ(kaydeden_choice_result({"Ayşe"}, "ayşe, Mehmet"), "Ayşe, Mehmet");
  // Separators and blanks alone give no value, not an empty string, so a caller can tell that
  // nobody was chosen.
  EXPECT_EQ(kaydeden_choice_result({}, " , ;"), std::nullopt);
  EXPECT_EQ(kaydeden_choice_result({}, "Mehmet"), "Mehmet");
  EXPECT_EQ(kaydeden_selection_text(1), "Seçili: 1 · Ctrl ile çoklu seçim");
  EXPECT_EQ(kaydeden_selection_text(2), "Seçili: 2");
}

TEST(StokUyari, Cells) {
  // The code is missing, so the barcode stands in for it, and the name of 50 letters is cut to 48.
  invoice::StokYetersizlik a{"", std::string(50, 'x'), 2.5, 0.125, "869"};
  EXPECT_EQ(stok_uyari_cells(a), (std::array<std::string, 4>{"869", std::string(48, 'x'), "2.5", "0.125"}));
  // Whole quantities are written without decimals, and a stock below zero is shown as it is.
  invoice::StokYetersizlik b{"ST1", "", 3, -1, ""};
  EXPECT_EQ(stok_uyari_cells(b), (std::array<std::string, 4>{"ST1", "—", "3", "-1"}));
  invoice::StokYetersizlik none{};
  EXPECT_EQ(stok_uyari_cells(none)[0], "—");
  EXPECT_EQ(stok_uyari_subtitle(2), "2 üründe kalan miktar istenenden az — yine de aktarabilirsiniz");
}

TEST(StokUyari, EachShortageNamesTheSalesItComesFrom) {
  // Hides the file's product() helper; the match looks at code and barcode, so the other fields
  // can stay at their defaults.
  auto product = [](std::string kod, std::string barkod) {
    parser::BeklemeProduct p;
    p.stok_kodu = std::move(kod);
    p.barkodu = std::move(barkod);
    return p;
  };
  db::BeklemeRow a, b;
  a.blkodu = 1003;
  // The spaces around the title are trimmed in the expected text.
  a.unvani = " Yılmaz Gıda ";
  b.blkodu = 1004;
  b.bekleme_adi = "Masa 4";  // no title: the sale's name
  const std::vector<parser::BeklemeProduct> pa{product("ST1", ""), product("ST2", "8690001")};
  // Shares its barcode with ST2 of the first sale under another stock code, so one shortage can
  // lead to two sales.
  const std::vector<parser::BeklemeProduct> pb{product("ST9", "8690001")};
  // Each entry holds the addresses of a row and its products, so those locals must outlive the
  // list.
  const std::vector<StokSale> sales{{&a, &pa}, {&b, &pb}};
  // ST1 is found by its code, the second by barcode alone since its code is empty, and ZZ is in
  // neither sale.
  const std::vector<invoice::StokYetersizlik> shortages{
      {"ST1", "Kablo", 2, 0, ""}, {"", "Şarj", 2, 1, "8690001"}, {"ZZ", "Yok", 1, 0, ""}};
  // The answer runs parallel to the shortages, one text each, with several sales joined in the
  // order given and a dash for no match.
  EXPECT_EQ(shortage_sales(shortages, sales),
            (std::vector<std::string>{"BLKODU 1003 · Yılmaz Gıda",
                                      "BLKODU 1003 · Yılmaz Gıda, BLKODU 1004 · Masa 4", "—"}));
}

}  // namespace
}  // namespace qorvel::ui

namespace qorvel::ui {
namespace {

TEST(ErpChoice, IncompleteSettingsNameTheMissingPiece) {
  struct Case {
    bool firebird;
    std::string message;
  } cases[] = {
      {true, "Firebird seçili — ERP INSERT için .fdb yolu gerekli.\nAyarlar → Firebird → Database dosyası."},
      {false, "SQL seçili — ERP için sunucu/veritabanı gerekli.\nAyarlar → SQL Server."},
  };
  for (const auto& c : cases) {
    config::AppConfig cfg;
    config::DbSettingsFile dbf;
    // Switches on one engine and gives it default settings, so it is chosen but lacks its file
    // path or server.
    if (c.firebird) {
      dbf.firebird_enabled = true;
      dbf.firebird = config::FirebirdSettings{};
    } else {
      dbf.sql_enabled = true;
      dbf.sql = config::SqlSettings{};
    }
    try {
      erp_client_or_raise(cfg, dbf);
      // Reached only when nothing was thrown; without it a call that succeeds would pass
      // unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace qorvel::ui
