#include "invoice/bekleme_update.h"

#include <cmath>
#include <exception>
#include <iostream>

#include "archive/original_snapshots.h"
#include "archive/partial_transfers.h"
#include "archive/silinenler.h"
#include "db/archive_values.h"
#include "db/firebird.h"
#include "invoice/partial_lines.h"
#include "parser/bekleme_partial.h"
#include "parser/iskonto.h"
#include "util/numbers.h"

namespace qorvel::invoice {

namespace {

using parser::BeklemeProduct;
using Products = std::vector<BeklemeProduct>;

struct Run {
  db::BeklemeClient& client;
  const PartialUpdateRequest& req;
  const PartialUpdateEnv& env;
  std::ostream& diag;
  const util::Clock& clock;
  int64_t blkodu;
};

PartialUpdateResult not_ok(const Run& run, std::string note) {
  return {false, std::move(note), run.blkodu, std::nullopt, {}};
}

// A failed read counts as no row.
std::optional<db::BeklemeFullRecord> read_full(const Run& run) {
  try {
    auto full = run.client.get_bekleme_full(run.blkodu);
    if (full && !full->empty()) return full;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

parser::FullRowTexts row_texts(const db::BeklemeFullRecord& full) {
  parser::FullRowTexts out;
  out.reserve(full.size());
  for (const auto& [name, value] : full) out.emplace_back(name, db::archive_text(value));
  return out;
}

double live_total(const db::BeklemeFullRecord& full, double listed) {
  const db::Value* v = db::find_column(full, "TOPLAM");
  std::optional<double> n;
  if (v && v->is_number()) n = v->as_double();
  else if (v && v->is_text()) n = util::parse_number(v->as_text());
  return n && std::isfinite(*n) ? *n : listed;
}

// The pre-split state stays on disk whatever happens next.
void save_first_state(const Run& run, const db::BeklemeFullRecord& full) {
  archive::ArchiveRow row;  // left empty when unconvertible: both saves then report it
  try {
    row = db::to_archive_row(full);
  } catch (const std::exception&) {
  }
  try {
    archive::OriginalSnapshots(run.env.folders, run.clock).save_original_bekleme(row, "parcalama", run.req.fatura_no);
  } catch (const std::exception& e) {
    run.diag << "Orijinal XML arşiv hatası BLKODU=" << run.blkodu << ": " << e.what() << std::endl;
  }
  try {
    archive::DeletedArchive(run.env.folders, run.clock).save_record(row, "kismi-oncesi");
  } catch (const std::exception& e) {
    run.diag << "Kısmi öncesi arşiv hatası BLKODU=" << run.blkodu << ": " << e.what() << std::endl;
  }
}

void add_history(const Run& run, archive::PartialTransferInput in, const std::string& failure_prefix) {
  in.bekleme_blkodu = run.blkodu;
  in.fatura_no = run.req.fatura_no;
  in.blftkodu = run.req.blftkodu;
  in.products = product_dicts_from_bekleme(run.req.transferred);
  in.old_blkodu = run.blkodu;
  try {
    archive::PartialHistory(run.env.folders, run.clock).save_partial_transfer(in);
  } catch (const std::exception& e) {
    run.diag << failure_prefix << ": " << e.what() << std::endl;
  }
}

PartialUpdateResult finish_record(const Run& run, double transferred_total, const ArchiveAndDelete& archive_and_delete) {
  archive::PartialTransferInput in;
  in.transferred_total = transferred_total;
  in.message = "son parçalı aktarım · " + run.req.fatura_no;
  add_history(run, in, "Parçalı geçmiş yazılamadı BLKODU=" + std::to_string(run.blkodu));
  if (archive_and_delete && archive_and_delete(run.client, run.blkodu))
    return {true, "Kayıt tamamlandı — beklemeden silindi.", std::nullopt, std::nullopt, {}};
  return not_ok(run, "Aktarıldı ama beklemeden silinemedi.");
}

// The read-back must hold exactly what was planned; an empty note means it does.
std::string check_read_back(const parser::PartialBeklemePlan& plan, const db::BeklemeRow& back,
                            const Products& parsed) {
  if (std::fabs(back.toplam - plan.new_total) > 0.05)
    return "Kalan TOPLAM uyuşmuyor (beklenen " + util::fixed_text(plan.new_total, 2) + ", okunan " +
           util::fixed_text(back.toplam, 2) + ").";
  if (static_cast<int>(parsed.size()) != plan.remaining_count)
    return "Kalan ürün sayısı uyuşmuyor (beklenen " + std::to_string(plan.remaining_count) + ", okunan " +
           std::to_string(parsed.size()) + ").";
  auto [ok, message] = parser::verify_dataset_recno_blkodu(back.dataset.value_or(""));
  if (!ok) return "Kalan DATASET bozuk: " + message;
  return {};
}

PartialUpdateResult rewrite_record(const Run& run, const std::string& backend, const parser::PartialBeklemePlan& plan,
                                   double transferred_total) {
  const std::string key = std::to_string(run.blkodu);
  try {
    run.client.update_bekleme_dataset(run.blkodu, plan.dataset, plan.new_total,
                                      plan.clear_odeme_blob ? std::optional<std::string>("") : std::nullopt,
                                      plan.genel_blob, plan.fis_notu);
  } catch (const std::exception& e) {
    return not_ok(run, "Kalan ürünler UPDATE başarısız (" + backend + "): " + e.what());
  }
  std::optional<db::BeklemeRow> back;
  try {
    back = run.client.get_bekleme(run.blkodu);
  } catch (const std::exception& e) {
    return not_ok(run, "Güncellenen kayıt okunamadı BLKODU=" + key + ": " + e.what());
  }
  if (!back) return not_ok(run, "BLKODU=" + key + " UPDATE sonrası yok.");
  Products parsed = parser::parse_dataset(back->dataset);
  if (std::string problem = check_read_back(plan, *back, parsed); !problem.empty()) return not_ok(run, problem);

  archive::PartialTransferInput in;
  in.transferred_total = transferred_total;
  in.remaining_total = plan.new_total;
  in.remaining_count = plan.remaining_count;
  in.message = plan.fis_notu;
  in.new_blkodu = run.blkodu;
  add_history(run, in, "Parçalı geçmiş yazılamadı");
  std::string note = "Kalan beklemde kaldı (" + backend + ") · BLKODU " + key + " · " +
                     std::to_string(plan.remaining_count) + " ürün · " + util::format_money(plan.new_total) + " ₺";
  return {true, std::move(note), run.blkodu, std::move(back), std::move(parsed)};
}

}  // namespace

bool selects_every_product(std::size_t selected_count, std::size_t product_count) {
  return product_count > 0 && selected_count >= product_count;
}

std::string bekleme_backend_label(const db::BeklemeClient& client) {
  return dynamic_cast<const db::FirebirdClient*>(&client) ? "Firebird" : "SqlServer";
}

PartialUpdateResult update_bekleme_after_partial(db::BeklemeClient& client, const PartialUpdateRequest& request,
                                                 const ArchiveAndDelete& archive_and_delete,
                                                 const PartialUpdateEnv& env) {
  const Run run{client, request, env, env.diagnostics ? *env.diagnostics : std::cout,
                env.clock ? *env.clock : util::system_clock(), request.record.blkodu};
  const auto full = read_full(run);
  if (!full) return not_ok(run, "Bekleme satırı okunamadı (get_bekleme_full).");
  const parser::FullRowTexts texts = row_texts(*full);
  const std::string live_dataset = parser::full_row_text(texts, "DATASET").value_or("");

  Products all = parser::parse_dataset(live_dataset);
  if (all.empty()) all = request.detail_products;
  if (all.empty()) all = parser::parse_dataset(request.record.dataset);

  save_first_state(run, *full);

  const double total = live_total(*full, request.record.toplam);
  const std::string fallback = !live_dataset.empty() ? live_dataset : request.record.dataset.value_or("");
  parser::PartialBeklemePlan plan;
  try {
    plan = parser::plan_partial_bekleme_update(run.blkodu, all, request.transferred, total, request.record.fis_notu,
                                               &texts, request.fatura_no, fallback);
  } catch (const std::exception& e) {
    return not_ok(run, std::string("Parçalama planı başarısız: ") + e.what());
  }

  const auto genel_blob = parser::full_row_text(texts, "GENEL_BLOB");
  const auto iskonto = parser::detect_alt_iskonto(request.record.toplam, all, genel_blob);
  const double transferred_total = parser::net_genel_after_iskonto(request.transferred, iskonto);

  if (plan.delete_record) return finish_record(run, transferred_total, archive_and_delete);
  return rewrite_record(run, bekleme_backend_label(client), plan, transferred_total);
}

}  // namespace qorvel::invoice
