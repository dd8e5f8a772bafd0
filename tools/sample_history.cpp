// A store's history for measuring on a real size: closed and open invoices of
// several years under several number series, each written with the rows the
// invoice service writes (header, lines, stock moves, debit, and for a closed
// invoice the collection and the cash row), in batches of one transaction.
#include <algorithm>
#include <array>
#include <cstdio>

#include "invoice/carihr_sql.h"
#include "invoice/fatura_header.h"
#include "invoice/faturahr_sql.h"
#include "invoice/kasahr_sql.h"
#include "invoice/stokhr_sql.h"
#include "sample_store.h"
#include "util/numbers.h"

namespace qorvel::tools {

namespace {

using namespace qorvel::invoice;

// Number series: "GRE" begins with GR's letters and its numbers are longer;
// GR outgrows its four digits after GR9999.
struct Series {
  // Passed to snprintf with one int, so it needs exactly one such conversion. The width is a
  // minimum: %04d prints 10000 in full.
  const char* format;
  int next;
};

constexpr int kBatch = 2000;

// Reserves count keys in one query. GEN_ID returns the value after the step, so a generator at 3
// moved by 5 returns 8 and the block is 4 to 8. A count of zero reserves nothing.
int64_t take_keys(db::Connection& conn, const char* generator, int64_t count) {
  db::ResultSet rs = conn.execute("SELECT GEN_ID(" + std::string(generator) + ", " + std::to_string(count) +
                                  ") FROM RDB$DATABASE");
  return rs.rows.at(0).at(0).as_int() - count + 1;  // first key of the block
}

// One set serves a whole batch, so each statement is prepared once and not per invoice.
struct Statements {
  explicit Statements(db::Connection& conn)
      : header(conn.prepare(build_fatura_header_sql("FATURA"))),
        line(conn.prepare(build_faturahr_insert_sql("FATURAHR"))),
        move(conn.prepare(build_stokhr_insert_sql(Dialect::firebird, "STOKHR"))),
        borc(conn.prepare(build_carihr_borc_sql("CARIHR"))),
        tahsilat(conn.prepare(build_carihr_tahsilat_sql("CARIHR"))),
        kasa(conn.prepare(build_kasahr_insert_sql("KASAHR"))) {}
  std::unique_ptr<db::Statement> header, line, move, borc, tahsilat, kasa;
};

// The next unused key of each table. write_invoice advances them, and they must stay inside the
// blocks reserved by write_invoice_history.
struct Keys {
  int64_t fatura, faturahr, stokhr, carihr, kasahr;
};

// n fixes the date, the open or closed state and the waiting number, while rng picks customer,
// line count, cards and quantities. Both catalogue lists must be non-empty, as their sizes are
// used as divisors.
void write_invoice(Statements& st, Keys& keys, const SampleCatalog& catalog, const std::string& no, int n,
                   std::mt19937& rng) {
  // Days stop at 28 so that every month is valid. n = 13 gives 14 February 2024, 12:13.
  const util::LocalTime when{2023 + n % 4, 1 + n % 12, 1 + n % 28, 9 + n % 10, n % 60, 0};
  const util::FixedClock clock(when);
  const SampleCustomer& cust = catalog.customers[rng() % catalog.customers.size()];
  const bool kapali = n % 3 != 0;
  // One to six lines. The upper limit matches the 6LL in write_invoice_history; raising it alone
  // would run past the reserved keys.
  const int lines = 1 + static_cast<int>(rng() % 6);
  const int64_t key = keys.fatura++;
  double toplam = 0;
  for (int i = 1; i <= lines; ++i) {
    const SampleCard& c = catalog.cards[rng() % catalog.cards.size()];
    const double miktar = static_cast<double>(1 + rng() % 4);
    // Takes VAT out of the price: 110 at 10 % gives 100. Six decimals keep the rounding error
    // small once multiplied by the quantity.
    const double haric_fy = util::round_to(c.fiyat / (1 + c.kdv_orani / 100), 6);
    toplam += c.fiyat * miktar;
    FaturahrInput l;
    l.blkodu = keys.faturahr++;
    l.blftkodu = key;
    l.blstkodu = c.blkodu;
    l.stok_kodu = c.stokkodu;
    l.stok_adi = c.stok_adi;
    l.birim = c.birimi;
    l.miktar = miktar;
    l.kpb_kdvli_fy = c.fiyat;
    l.kpb_kdv_haricfy = haric_fy;
    l.kdv_orani = c.kdv_orani;
    l.depo_adi = "MERKEZ DEPO";
    l.ekbilgi_1 = std::to_string(900000 + n);
    l.ekbilgi_4 = std::to_string(i);
    l.barkodu = c.barkodu;
    l.sira_no = i;
    st.line->execute(faturahr_insert_params(l));
    StokhrInput s;
    s.blkodu = keys.stokhr++;
    s.blstkodu = c.blkodu;
    s.evrak_no = no;
    s.aciklama = c.stok_adi;
    s.miktar = miktar;
    s.kpb_haric_tutar = util::round_to(haric_fy * miktar, 6);
    s.kpb_haric_fiyat = haric_fy;
    s.carikodu = cust.carikodu;
    s.depo_adi = l.depo_adi;
    // Ties the stock move to its invoice by key, while blfhkodu below ties it to the single line.
    s.entegrasyon = "FT_" + std::to_string(key);
    s.kaydeden = "sa";
    s.ekbilgi_1 = l.ekbilgi_1;
    s.ekbilgi_4 = l.ekbilgi_4;
    s.birim = c.birimi;
    s.sube_kodu = "TRG";
    s.blfhkodu = l.blkodu;
    st.move->execute(stokhr_insert_params(s));
  }
  // Sums the VAT-inclusive prices and rounds once. The header follows the lines because its total
  // is known only here.
  toplam = util::round_to(toplam, 2);
  HeaderInput h;
  h.blkodu = key;
  h.blcrkodu = cust.blkodu;
  h.bekleme = {900000 + n, cust.carikodu, cust.unvani, "Satış", 1};
  h.fatura_no = no;
  h.totals.toplam_genel_kpb = toplam;
  h.kaydeden = "sa";
  h.kapali = kapali;
  st.header->execute(header_insert_params(h, clock));
  CarihrBorcInput borc;
  borc.blkodu = keys.carihr++;
  borc.blcrkodu = cust.blkodu;
  borc.evrak_no = no;
  borc.aciklama = "aktarım";
  borc.blftkodu = key;
  borc.tutar = toplam;
  borc.kaydeden = "sa";
  borc.now = when;
  st.borc->execute(carihr_borc_params(borc, clock));
  // An open invoice ends with its debit, so the amount stays owed; a closed one goes on to a
  // collection of the same amount.
  if (!kapali) return;
  CarihrTahsilatInput tahsilat;
  // The second account key of a closed invoice, which is why two per invoice are reserved.
  tahsilat.blkodu = keys.carihr++;
  tahsilat.blcrkodu = cust.blkodu;
  tahsilat.evrak_no = no;
  tahsilat.aciklama = "aktarım";
  tahsilat.blftkodu = key;
  tahsilat.tutar = toplam;
  tahsilat.kasa_adi = "MERKEZ KASA";
  tahsilat.kaydeden = "sa";
  tahsilat.now = when;
  st.tahsilat->execute(carihr_tahsilat_params(tahsilat, clock));
  KasahrInput kasa;
  kasa.blkodu = keys.kasahr++;
  kasa.evrak_no = no;
  kasa.kasa_adi = "MERKEZ KASA";
  kasa.aciklama = "aktarım";
  // Links the cash row to the collection, so that row's key must be taken first.
  kasa.blchkodu = tahsilat.blkodu;
  kasa.tutar = toplam;
  kasa.blcrkodu = cust.blkodu;
  kasa.kaydeden = "sa";
  kasa.now = when;
  st.kasa->execute(kasahr_insert_params(kasa, clock));
}

}  // namespace

// GR and MN start at 43 and 8 because write_catalog has already used GR0042 and MN0007.
int write_invoice_history(db::Connection& conn, const SampleCatalog& catalog, int invoices, std::mt19937& rng) {
  // Shares of the series per ten invoices: GR 4, GRE2026 3, MN 2, EEF2026 1.
  std::array<Series, 4> series = {{{"GR%04d", 43}, {"GRE2026%09d", 1}, {"MN%04d", 8}, {"EEF2026%09d", 1}}};
  // Indexes into series, repeated every ten invoices: the first five are GR0043, GRE2026000000001,
  // GR0044, MN0008 and GR0045.
  constexpr std::array<int, 10> kPick = {0, 1, 0, 2, 0, 1, 3, 0, 1, 2};
  // Upper bounds of the lines, moves and account rows an invoice writes.
  Keys keys{take_keys(conn, "FATURA_GEN", invoices), take_keys(conn, "FATURAHR_GEN", 6LL * invoices),
            take_keys(conn, "STOKHR_GEN", 6LL * invoices), take_keys(conn, "CARIHR_GEN", 2LL * invoices),
            take_keys(conn, "KASAHR_GEN", invoices)};
  conn.commit();
  // The inner loop advances done, so 4500 invoices commit as 2000, 2000 and 500, and zero invoices
  // skip the loop.
  for (int done = 0; done < invoices;) {
    {
      Statements st(conn);  // closed before the commit
      for (int end = std::min(invoices, done + kBatch); done < end; ++done) {
        Series& s = series[static_cast<size_t>(kPick[static_cast<size_t>(done) % kPick.size()])];
        char no[24];
        std::snprintf(no, sizeof no, s.format, s.next++);
        write_invoice(st, keys, catalog, no, done, rng);
      }
    }
    conn.commit();
  }
  return invoices;
}

}  // namespace qorvel::tools
