#pragma once
// The floor of an invoice: the rows the invoice service writes for one closed
// invoice of 20 lines (header, lines, stock moves, debit, collection, cash row),
// written by a minimal loop of prepared statements with keys from a counter
// and nothing looked up.
#include <memory>
#include <vector>

#include "db/connection.h"
#include "invoice/carihr_sql.h"
#include "invoice/fatura_header.h"
#include "invoice/faturahr_sql.h"
#include "invoice/kasahr_sql.h"
#include "invoice/stokhr_sql.h"
#include "invoice_fixture.h"
#include "store_cards.h"

namespace qorvel::bench {

using namespace qorvel::invoice;
using namespace qorvel::invoice::testing;

constexpr int kFloorLines = 20;

// The rows of one invoice as the service writes them, keys filled per call.
struct FloorRows {
  db::Params header;
  std::vector<db::Params> lines, moves;
  db::Params borc, tahsilat, kasa;
};

struct FloorCustomer {
  std::string carikodu = "C001";
  int64_t blcrkodu = 55;
};

// The seeded test store's S-001 .. S-0nn.
inline std::vector<StoreCard> numbered_cards(int count) {
  std::vector<StoreCard> cards;
  for (int i = 1; i <= count; ++i) cards.push_back({numbered(i), 100 + i});
  return cards;
}

inline FloorRows make_floor_rows(int64_t key, const std::vector<StoreCard>& cards = numbered_cards(kFloorLines),
                                 const FloorCustomer& customer = {}) {
  FloorRows r;
  HeaderInput h;
  h.blkodu = key;
  h.blcrkodu = customer.blcrkodu;
  h.bekleme = {1, customer.carikodu, "Ünvan", "Masa", 0};
  h.fatura_no = "FL" + std::to_string(key);
  h.kaydeden = "kasiyer";
  r.header = header_insert_params(h);
  for (int i = 1; i <= static_cast<int>(cards.size()); ++i) {
    const ProductSpec& p = cards[static_cast<size_t>(i - 1)].product;
    FaturahrInput l;
    l.blkodu = key * 100 + i;
    l.blftkodu = key;
    l.blstkodu = cards[static_cast<size_t>(i - 1)].blkodu;
    l.stok_kodu = p.stok_kodu;
    l.stok_adi = p.stok_adi;
    l.birim = "ADET";
    l.miktar = p.miktar;
    l.kpb_kdvli_fy = p.dahilfy;
    l.kpb_kdv_haricfy = p.dahilfy / 1.2;
    l.kdv_orani = 20;
    l.depo_adi = "TurguzluDepo";
    l.ekbilgi_1 = "1";
    l.ekbilgi_4 = std::to_string(i);
    l.barkodu = p.barkodu;
    l.sira_no = i;
    r.lines.push_back(faturahr_insert_params(l));
    StokhrInput s;
    s.blkodu = key * 100 + i;
    s.blstkodu = l.blstkodu;
    s.evrak_no = h.fatura_no;
    s.aciklama = p.stok_adi;
    s.miktar = p.miktar;
    s.kpb_haric_tutar = p.dahiltutar / 1.2;
    s.kpb_haric_fiyat = p.dahilfy / 1.2;
    s.carikodu = customer.carikodu;
    s.depo_adi = "TurguzluDepo";
    s.entegrasyon = "FT_" + std::to_string(key);
    s.kaydeden = "kasiyer";
    s.ekbilgi_1 = "1";
    s.ekbilgi_4 = l.ekbilgi_4;
    s.birim = "ADET";
    s.sube_kodu = "TRG";
    s.blfhkodu = l.blkodu;
    r.moves.push_back(stokhr_insert_params(s));
  }
  CarihrBorcInput borc;
  borc.blkodu = key * 10;
  borc.blcrkodu = customer.blcrkodu;
  borc.evrak_no = h.fatura_no;
  borc.blftkodu = key;
  borc.tutar = 100;
  r.borc = carihr_borc_params(borc);
  CarihrTahsilatInput tahsilat;
  tahsilat.blkodu = key * 10 + 1;
  tahsilat.blcrkodu = customer.blcrkodu;
  tahsilat.evrak_no = h.fatura_no;
  tahsilat.blftkodu = key;
  tahsilat.tutar = 100;
  tahsilat.kasa_adi = "MERKEZ KASA";
  r.tahsilat = carihr_tahsilat_params(tahsilat);
  KasahrInput kasa;
  kasa.blkodu = key;
  kasa.evrak_no = h.fatura_no;
  kasa.kasa_adi = "MERKEZ KASA";
  kasa.blchkodu = tahsilat.blkodu;
  kasa.tutar = 100;
  kasa.blcrkodu = customer.blcrkodu;
  r.kasa = kasahr_insert_params(kasa);
  return r;
}

// The statements of the floor, prepared once for as many invoices as follow.
class FloorWriter {
 public:
  explicit FloorWriter(db::Connection& con)
      : header_(con.prepare(build_fatura_header_sql("FATURA"))),
        line_(con.prepare(build_faturahr_insert_sql("FATURAHR"))),
        move_(con.prepare(build_stokhr_insert_sql(Dialect::firebird, "STOKHR"))),
        borc_(con.prepare(build_carihr_borc_sql("CARIHR"))),
        tahsilat_(con.prepare(build_carihr_tahsilat_sql("CARIHR"))),
        kasa_(con.prepare(build_kasahr_insert_sql("KASAHR"))) {}

  // The rows of one invoice, left uncommitted.
  void write(const FloorRows& r) {
    header_->execute(r.header);
    for (size_t i = 0; i < r.lines.size(); ++i) {
      line_->execute(r.lines[i]);
      move_->execute(r.moves[i]);
    }
    borc_->execute(r.borc);
    tahsilat_->execute(r.tahsilat);
    kasa_->execute(r.kasa);
  }

 private:
  std::unique_ptr<db::Statement> header_, line_, move_, borc_, tahsilat_, kasa_;
};

// One connection's transaction, its statements prepared for it, committed and
// closed, as the service does per invoice.
inline void write_floor(db::Connection& con, const FloorRows& r) {
  {
    FloorWriter writer(con);
    writer.write(r);
  }
  con.commit();
  con.close();
}

}  // namespace qorvel::bench
