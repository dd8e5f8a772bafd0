// The invoice service against a floor measured in the same run: the same rows
// (header, 20 lines, 20 stock moves, debit, collection, cash row) written by a
// minimal loop of prepared statements, one connection and one transaction per
// invoice, with keys from a counter and nothing looked up.
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>

#include "invoice/carihr_sql.h"
#include "invoice/fatura_header.h"
#include "invoice/faturahr_sql.h"
#include "invoice/kasahr_sql.h"
#include "invoice/stokhr_sql.h"
#include "fastest_reporter.h"
#include "invoice_fixture.h"

namespace {

using namespace qorvel;
using namespace qorvel::invoice;
using namespace qorvel::invoice::testing;

constexpr int kLines = 20;

ErpEnv& env() {
  static ErpEnv e;
  return e;
}

db::BeklemeRow twenty_lines(int64_t key) {
  std::vector<ProductSpec> products;
  for (int i = 1; i <= kLines; ++i) products.push_back(numbered(i));
  return bekleme(key, "C001", products);
}

// The rows of one invoice as the service writes them, keys filled per call.
struct FloorRows {
  db::Params header;
  std::vector<db::Params> lines, moves;
  db::Params borc, tahsilat, kasa;
};

FloorRows make_rows(int64_t key) {
  FloorRows r;
  HeaderInput h;
  h.blkodu = key;
  h.blcrkodu = 55;
  h.bekleme = {1, "C001", "Ünvan", "Masa", 0};
  h.fatura_no = "FL" + std::to_string(key);
  h.kaydeden = "kasiyer";
  r.header = header_insert_params(h);
  for (int i = 1; i <= kLines; ++i) {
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

void write_floor(const FloorRows& r) {
  auto con = env().connect();
  auto header = con->prepare(build_fatura_header_sql("FATURA"));
  auto line = con->prepare(build_faturahr_insert_sql("FATURAHR"));
  auto move = con->prepare(build_stokhr_insert_sql(Dialect::firebird, "STOKHR"));
  auto borc = con->prepare(build_carihr_borc_sql("CARIHR"));
  auto tahsilat = con->prepare(build_carihr_tahsilat_sql("CARIHR"));
  auto kasa = con->prepare(build_kasahr_insert_sql("KASAHR"));
  header->execute(r.header);
  for (int i = 0; i < kLines; ++i) {
    line->execute(r.lines[i]);
    move->execute(r.moves[i]);
  }
  borc->execute(r.borc);
  tahsilat->execute(r.tahsilat);
  kasa->execute(r.kasa);
  header.reset(), line.reset(), move.reset(), borc.reset(), tahsilat.reset(), kasa.reset();
  con->commit();
  con->close();
}

int64_t next_floor_key() {
  static int64_t key = 1'000'000;
  return ++key;
}

void BM_Floor(benchmark::State& state) {
  const int invoices = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<FloorRows> rows;
    for (int i = 0; i < invoices; ++i) rows.push_back(make_rows(next_floor_key()));
    state.ResumeTiming();
    for (const auto& r : rows) write_floor(r);
  }
}

void BM_Service(benchmark::State& state) {
  const int invoices = static_cast<int>(state.range(0));
  auto service = env().service();
  int64_t key = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<db::BeklemeRow> records;
    for (int i = 0; i < invoices; ++i) records.push_back(twenty_lines(++key));
    state.ResumeTiming();
    for (const auto& r : records) {
      auto res = service->create_from_bekleme(r, std::nullopt, true);
      if (!res.success) state.SkipWithError(res.message.c_str());
    }
  }
}

// One invoice: many short runs, the fastest repetition counts; the batch once.
BENCHMARK(BM_Floor)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_Service)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_Floor)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Service)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  env();  // store created and seeded outside the timings
  qorvel::bench::FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* arg : {"1", "100"}) {
    double floor = reporter.fastest[std::string("BM_Floor/") + arg];
    double service = reporter.fastest[std::string("BM_Service/") + arg];
    if (floor > 0)
      std::cout << arg << " invoice(s) of " << kLines << " lines: service / floor = " << service / floor << "\n";
  }
  benchmark::Shutdown();
}
