// A store's history: the same work on a store grown to a real size (100,000
// invoices, 30,000 stock cards, 10,000 pending sales) and on the small sample
// store, and the invoice against its floor on the grown store. Medians of
// interleaved rounds; the grown store is made once and kept in the build folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "db/firebird.h"
#include "db/firebird_erp.h"
#include "floor_invoice.h"
#include "grown_store.h"
#include "interleaved.h"
#include "store_cards.h"
#include "invoice/evrak.h"
#include "invoice/number_claim.h"

namespace {

using namespace qorvel;
using namespace qorvel::invoice::testing;

constexpr tools::StoreSize kGrown{30000, 10000, 100000};
constexpr tools::StoreSize kSmall{};
constexpr tools::StoreSize kSmallPending{300, 500, 0};
constexpr tools::StoreSize kThousand{300, 120, 1000};
constexpr int kRounds = 15;

std::string loadavg() {
  std::ifstream f("/proc/loadavg");
  std::string line;
  std::getline(f, line);
  return line;
}

// A store copy with an invoice service on it and a 20-line closed sale of
// cards spread over the store's catalogue; the floor writes the same cards.
struct InvoiceStore {
  explicit InvoiceStore(const tools::StoreSize& size) : copy(size) {
    auto con = db::open_firebird(copy.params());
    cards = bench::spread_cards(*con, bench::kFloorLines);
    products = bench::products_of(cards);
    const db::Row cari = con->execute("SELECT CARIKODU, BLKODU FROM CARI WHERE BLKODU = 1").rows.at(0);
    customer = {cari[0].as_text(), cari[1].as_int()};
    con->close();
    service = make_service();
  }
  std::unique_ptr<invoice::WolvoxInvoiceService> make_service() {
    auto client = std::make_unique<db::FirebirdErpClient>([this] { return db::open_firebird(copy.params()); });
    invoice::InvoiceServiceEnv env;
    env.folders = archive::RecordFolders{appdata.path() / "Qorvel", appdata.path() / "exe"};
    env.clock = &clock;
    env.diagnostics = &quiet;
    return std::make_unique<invoice::WolvoxInvoiceService>(invoice_settings(), std::move(client), env);
  }
  void one_invoice() {
    invoice::InvoiceResult res = service->create_from_bekleme(bekleme(++key, customer.carikodu, products), std::nullopt, true);
    if (!res.success) {
      std::fprintf(stderr, "invoice failed: %s\n", res.message.c_str());
      std::exit(1);
    }
    last_number = res.fatura_no;
  }
  void one_floor() {
    auto con = db::open_firebird(copy.params());
    bench::write_floor(*con, bench::make_floor_rows(++floor_key, cards, customer));
  }

  bench::StoreCopy copy;
  testing::TempDir appdata{"qorvel-app"};
  util::FixedClock clock{util::LocalTime{2026, 12, 15, 10, 0, 0}};
  std::ostringstream quiet;
  std::vector<bench::StoreCard> cards;
  std::vector<ProductSpec> products;
  bench::FloorCustomer customer;
  std::unique_ptr<invoice::WolvoxInvoiceService> service;
  std::string last_number;
  int64_t key = 5'000'000;
  int64_t floor_key = 9'000'000;
};

void invoices() {
  InvoiceStore small(kSmall), grown(kGrown);
  for (int i = 0; i < 2; ++i) small.one_invoice(), grown.one_invoice(), grown.one_floor();  // warm caches
  auto m = bench::interleaved_medians({{"empty store", [&] { small.one_invoice(); }},
                                       {"grown store", [&] { grown.one_invoice(); }},
                                       {"floor on the grown store", [&] { grown.one_floor(); }}},
                                      kRounds);
  for (const auto& [name, t] : m) bench::print_median("20-line closed invoice, " + name, t);
  // A new client reads each prefix's numbers once; later invoices read only what came since.
  grown.service.reset();
  grown.service = grown.make_service();
  const auto start = std::chrono::steady_clock::now();
  grown.one_invoice();
  std::printf("  first invoice of a new service on the grown store: %.3f ms\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3);
  bench::print_ratio("invoice_grown_vs_empty", m["grown store"], m["empty store"], 1.3);
  bench::print_ratio("invoice_grown_vs_floor", m["grown store"], m["floor on the grown store"], 1.5);
}

// What the number lock adds to a single invoice: the number taken under the
// lock (guessing the last invoice's number, as the service does) against the
// number read alone, as a share of the whole invoice, on both stores. Each
// case runs in a transaction that writes and commits, as the invoice's does,
// so the end of a writing transaction and the preparing of statements a run
// keeps are paid alike on both sides and only the lock's own work remains.
void number_lock_share() {
  for (const auto& [label, size] : {std::pair{"small", kSmall}, std::pair{"grown", kGrown}}) {
    InvoiceStore store(size);
    auto con = db::open_firebird(store.copy.params());
    db::ErpClient& client = store.service->client();
    auto in_writing_transaction = [&](auto&& work) {
      con->execute("UPDATE CARI SET CARIKODU = CARIKODU WHERE BLKODU = ?", {db::Value(store.customer.blcrkodu)});
      work();
      con->commit();
    };
    auto read = [&] { in_writing_transaction([&] { invoice::next_fatura_no(client, *con, "GR0001"); }); };
    auto taken = [&] {
      in_writing_transaction([&] {
        invoice::take_fatura_no(client, *con, "GR0001", "BLKODU 0", invoice::kNumberPatience, store.last_number);
      });
    };
    for (int i = 0; i < 2; ++i) store.one_invoice(), read(), taken();  // warm caches
    auto m = bench::interleaved_medians(
        {{"invoice", [&] { store.one_invoice(); }}, {"number read", read}, {"number taken under the lock", taken}},
        kRounds);
    for (const auto& [name, t] : m) bench::print_median(std::string(label) + " store, " + name, t);
    bench::print_ratio(std::string("number_lock_share_of_invoice_") + label,
                       m["number taken under the lock"] - m["number read"], m["invoice"], 0.10);
  }
}

void pending_list() {
  bench::StoreCopy small(kSmallPending), grown(kGrown);
  auto client = [](const bench::StoreCopy& c) {
    config::FirebirdSettings s;
    s.host = "";
    s.database = c.file.string();
    return db::FirebirdClient(s);
  };
  db::FirebirdClient few = client(small), many = client(grown);
  auto list = [](db::FirebirdClient& c) {
    if (c.list_bekleme(500).size() != 500) {
      std::fprintf(stderr, "list_bekleme: wrong row count\n");
      std::exit(1);
    }
  };
  list(few), list(many);
  // Only reads, answered by the embedded engine in this thread: its CPU clock
  // keeps other processes' turns out of the comparison.
  auto m = bench::interleaved_medians(
      {{"500 of 500", [&] { list(few); }}, {"500 of 10,000", [&] { list(many); }}}, kRounds,
      bench::Clock::thread_cpu);
  for (const auto& [name, t] : m) bench::print_median("list_bekleme " + name, t);
  bench::print_ratio("list_bekleme_500_of_10000_vs_500_of_500", m["500 of 10,000"], m["500 of 500"], 1.3);
}

// The first number of a fresh client: it has nothing remembered yet and reads
// the prefix's numbers (GR: 40,000 on the grown store, 400 on the small one).
void next_number_first_call() {
  bench::StoreCopy small(kThousand), grown(kGrown);
  auto small_con = db::open_firebird(small.params());
  auto grown_con = db::open_firebird(grown.params());
  auto first_call = [](db::Connection& con, const char* expected,
                       const std::shared_ptr<db::ErpMemory>& memory = nullptr) {
    db::FirebirdErpClient fresh([]() -> std::unique_ptr<db::Connection> { return nullptr; });
    if (memory) fresh.share_memory(memory, "store");
    if (invoice::next_fatura_no(fresh, con, "GR0001") != expected) {
      std::fprintf(stderr, "next invoice number: not %s\n", expected);
      std::exit(1);
    }
  };
  first_call(*small_con, "GR0443"), first_call(*grown_con, "GR40043");  // warm caches
  auto m = bench::interleaved_medians({{"1k invoices", [&] { first_call(*small_con, "GR0443"); }},
                                       {"100k invoices", [&] { first_call(*grown_con, "GR40043"); }}},
                                      kRounds);
  for (const auto& [name, t] : m) bench::print_median("next invoice number, first call, " + name, t);
  bench::print_ratio("next_number_first_call_100k_vs_1k", m["100k invoices"], m["1k invoices"], 1.5);
  // A later command of the window: its fresh client shares the marks of the first.
  auto small_marks = std::make_shared<db::ErpMemory>(), grown_marks = std::make_shared<db::ErpMemory>();
  first_call(*small_con, "GR0443", small_marks), first_call(*grown_con, "GR40043", grown_marks);
  auto later = bench::interleaved_medians(
      {{"1k invoices", [&] { first_call(*small_con, "GR0443", small_marks); }},
       {"100k invoices", [&] { first_call(*grown_con, "GR40043", grown_marks); }}},
      kRounds);
  for (const auto& [name, t] : later) bench::print_median("next invoice number, later command, " + name, t);
  bench::print_ratio("next_number_later_command_100k_vs_1k", later["100k invoices"], later["1k invoices"], 1.5);
}

}  // namespace

int main() {
  bench::cached_store(kGrown);  // made before any timing
  std::printf("load before: %s\n", loadavg().c_str());
  invoices();
  number_lock_share();
  next_number_first_call();
  pending_list();
  std::printf("load after: %s\n", loadavg().c_str());
  return 0;
}
