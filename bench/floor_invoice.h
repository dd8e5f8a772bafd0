#pragma once
// The floor of an invoice: the rows the invoice service writes for one closed
// invoice of 20 lines (header, lines, stock moves, debit, collection, cash row),
// written by a minimal loop of prepared statements with keys from a counter
// and nothing looked up.
#include <vector>

#include "db/connection.h"
#include "invoice/carihr_sql.h"
#include "invoice/fatura_header.h"
#include "invoice/faturahr_sql.h"
#include "invoice/kasahr_sql.h"
#include "invoice/stokhr_sql.h"
#include "invoice_fixture.h"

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

inline FloorRows make_floor_rows(int64_t key) {
  FloorRows r;
  HeaderInput h;
  h.blkodu = key;
  h.blcrkodu = 55;
  h.bekleme = {1, "C001", "Ünvan", "Masa", 0};
  h.fatura_no = "FL" + std::to_string(key);
  h.kaydeden = "kasiyer";
  r.header = header_insert_params(h);
  for (int i = 1; i <= kFloorLines; ++i) {
    const ProductSpec p = numbered(i);
    FaturahrInput l;
    l.blkodu = key * 100 + i;
    l.blftkodu = key;
    l.blstkodu = 100 + i;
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
    s.blstkodu = 100 + i;
    s.evrak_no = h.fatura_no;
    s.aciklama = p.stok_adi;
    s.miktar = p.miktar;
    s.kpb_haric_tutar = p.dahiltutar / 1.2;
    s.kpb_haric_fiyat = p.dahilfy / 1.2;
    s.carikodu = "C001";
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
  borc.blcrkodu = 55;
  borc.evrak_no = h.fatura_no;
  borc.blftkodu = key;
  borc.tutar = 100;
  r.borc = carihr_borc_params(borc);
  CarihrTahsilatInput tahsilat;
  tahsilat.blkodu = key * 10 + 1;
  tahsilat.blcrkodu = 55;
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
  kasa.blcrkodu = 55;
  r.kasa = kasahr_insert_params(kasa);
  return r;
}

// One connection's transaction, committed and closed, as the service does per invoice.
inline void write_floor(db::Connection& con, const FloorRows& r) {
  auto header = con.prepare(build_fatura_header_sql("FATURA"));
  auto line = con.prepare(build_faturahr_insert_sql("FATURAHR"));
  auto move = con.prepare(build_stokhr_insert_sql(Dialect::firebird, "STOKHR"));
  auto borc = con.prepare(build_carihr_borc_sql("CARIHR"));
  auto tahsilat = con.prepare(build_carihr_tahsilat_sql("CARIHR"));
  auto kasa = con.prepare(build_kasahr_insert_sql("KASAHR"));
  header->execute(r.header);
  for (int i = 0; i < kFloorLines; ++i) {
    line->execute(r.lines[i]);
    move->execute(r.moves[i]);
  }
  borc->execute(r.borc);
  tahsilat->execute(r.tahsilat);
  kasa->execute(r.kasa);
  header.reset(), line.reset(), move.reset(), borc.reset(), tahsilat.reset(), kasa.reset();
  con.commit();
  con.close();
}

}  // namespace qorvel::bench
