#include "transfer/transfer_run.h"

#include <exception>
#include <iostream>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"
#include "archive/transfer_log.h"
#include "invoice/bekleme_update.h"
#include "transfer/verify_created.h"
#include "util/clock.h"
#include "util/text.h"

namespace qorvel::transfer {

namespace {

// The progress of one run, closed once whatever ends the run.
class Progress {
 public:
  Progress(const RunSeams& seams, const std::string& title, int steps) : seams_(seams) {
    if (seams_.progress_open) seams_.progress_open(title, steps);
  }
  ~Progress() { close(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void update(int done, const std::string& text) const {
    if (seams_.progress) seams_.progress(done, text);
  }
  void close() {
    if (closed_) return;
    closed_ = true;
    if (seams_.progress_close) seams_.progress_close();
  }

 private:
  const RunSeams& seams_;
  bool closed_ = false;
};

}  // namespace

TransferRun::TransferRun(RunEnv env) : env_(std::move(env)) {}

std::ostream& TransferRun::diag() const {
  return env_.diagnostics ? *env_.diagnostics : std::cout;
}

void TransferRun::status(const std::string& text) const {
  if (env_.seams.status) env_.seams.status(text);
}

void TransferRun::log(const db::BeklemeRow& row, const TransferResult& result,
                      const std::string& status) {
  try {
    archive::TransferLogInput in;
    in.status = status;
    in.bekleme_blkodu = row.blkodu;
    in.carikodu = row.carikodu;
    in.unvani = row.unvani;
    in.toplam = row.toplam;
    in.message = result.message.empty() ? (result.success ? "ok" : "failed") : result.message;
    in.fatura_no = result.fatura_no;
    in.blftkodu = result.fatura_blkodu.value_or(0);
    archive::TransferLog(env_.folders).save_transfer_log(in);
  } catch (const std::exception& e) {
    diag() << "Aktarım logu yazılamadı BLKODU=" << row.blkodu << ": " << e.what() << "\n";
  }
}

ArchiveDeleteOutcome TransferRun::archive_and_delete(int64_t blkodu, bool require_archive) {
  archive::DeletedArchive archive(env_.folders);
  return transfer::archive_and_delete(*env_.bekleme, blkodu, env_.deleted_by, archive, diag(),
                                      require_archive);
}

BatchReport TransferRun::batch(const std::vector<db::BeklemeRow>& rows,
                               const std::vector<std::string>& skipped,
                               const std::optional<std::string>& kasa, bool kapali) {
  auto runner = env_.make_runner();
  const int n = static_cast<int>(rows.size());
  BatchReport report;
  BatchTally& tally = report.tally;
  tally.total = n;
  tally.skipped = skipped;
  std::vector<int64_t> created;
  Progress progress(env_.seams, n > 1 ? "Toplu ERP aktarım" : "ERP aktarım", n);
  for (int i = 0; i < n; ++i) {
    const auto& row = rows[static_cast<size_t>(i)];
    const std::string id = std::to_string(row.blkodu);
    progress.update(i, "Aktarılıyor: BLKODU " + id + "…");
    status("ERP'ye aktarılıyor: BLKODU " + id + "… (" + std::to_string(i + 1) + "/" +
           std::to_string(n) + ")");
    TransferResult res = runner->create_from_bekleme(row, kasa, kapali);
    if (!res.success) {
      tally.errors.push_back(blkodu_line(row.blkodu, res.message));
      log(row, res, "failed");
      progress.update(i + 1, "Hata: BLKODU " + id);
      continue;
    }
    ++tally.ok;
    if (res.fatura_blkodu) created.push_back(*res.fatura_blkodu);
    log(row, res, "ok");
    if (archive_and_delete(row.blkodu).gone) {
      ++tally.archived;
    } else {
      tally.errors.push_back(blkodu_line(row.blkodu, "aktarıldı ama beklemeden silinemedi"));
    }
    progress.update(i + 1, "Tamam: BLKODU " + id);
  }
  progress.close();
  const std::string verify = tally.ok > 0 ? verify_created(created) : std::string();
  report.summary = batch_summary(tally, verify);
  return report;
}

MergedReport TransferRun::merged(const std::vector<db::BeklemeRow>& rows,
                                 const std::vector<std::string>& skipped,
                                 const std::optional<std::string>& kasa, bool kapali) {
  const int n = static_cast<int>(rows.size());
  TransferResult res;
  {
    Progress progress(env_.seams, "Tek fatura aktarım", 1);
    progress.update(0, std::to_string(n) + " bekleme → tek fatura…");
    status("Tek fatura oluşturuluyor (" + std::to_string(n) + " kayıt)…");
    auto runner = env_.make_runner();
    res = runner->create_from_beklemeler(rows, kasa, kapali);
    progress.update(1, res.message.empty() ? std::string("Bitti") : util::utf8_left(res.message, 80));
  }
  MergedReport report;
  if (!res.success) {
    for (const auto& row : rows) log(row, res, "failed");
    report.summary = res.message;
    report.has_errors = true;
    return report;
  }
  report.invoiced = true;
  MergedOutcome out;
  out.message = res.message;
  out.total = n;
  out.skipped = static_cast<int>(skipped.size());
  for (const auto& row : rows) log(row, res, "ok");
  for (const auto& row : rows) {
    if (archive_and_delete(row.blkodu).gone) {
      ++out.archived;
    } else {
      out.errors.push_back(blkodu_line(row.blkodu, "aktarıldı ama beklemeden silinemedi"));
    }
  }
  std::string verify;
  if (res.fatura_blkodu && *res.fatura_blkodu > 0) verify = verify_created({*res.fatura_blkodu});
  report.summary = merged_summary(out, verify);
  report.has_errors = !out.errors.empty();
  return report;
}

SubsetReport TransferRun::products_subset(const db::BeklemeRow& row,
                                          const std::vector<parser::BeklemeProduct>& products,
                                          const std::vector<parser::BeklemeProduct>& detail_products,
                                          const std::optional<std::string>& kasa, bool kapali,
                                          const std::string& title) {
  SubsetReport report;
  Progress progress(env_.seams, title, 2);
  TransferResult res;
  try {
    progress.update(0, std::to_string(products.size()) + " ürün → fatura…");
    auto runner = env_.make_runner();
    res = runner->create_from_products(row, kasa, kapali, products);
    progress.update(1, res.success ? "Kalan satırlar hesaplanıyor…" : "Fatura hatası");
  } catch (const std::exception& e) {
    progress.close();
    report.message = e.what();
    return report;
  }
  if (!res.success) {
    progress.close();
    log(row, res, "failed");
    report.stage = SubsetReport::Stage::not_invoiced;
    report.message = res.message;
    return report;
  }
  report.stage = SubsetReport::Stage::invoiced;
  log(row, res, "ok");
  const int64_t blftkodu = res.fatura_blkodu.value_or(0);

  invoice::PartialUpdateResult upd;
  try {
    invoice::PartialUpdateRequest req;
    req.record = row;
    req.transferred = products;
    req.detail_products = detail_products;
    req.fatura_no = res.fatura_no;
    req.blftkodu = blftkodu;
    invoice::PartialUpdateEnv env;
    env.folders = env_.folders;
    env.diagnostics = env_.diagnostics;
    upd = invoice::update_bekleme_after_partial(
        *env_.bekleme, req,
        [this](db::BeklemeClient&, int64_t k) { return archive_and_delete(k).gone; }, env);
  } catch (const std::exception& e) {
    upd = {};
    upd.note = std::string("Bekleme güncelleme hatası: ") + e.what();
    upd.select_blkodu = row.blkodu;
  }
  progress.update(2, util::utf8_left(upd.note.empty() ? "Bekleme yenilendi" : upd.note, 80));
  progress.close();

  report.message = res.message + "\n" + upd.note;
  if (blftkodu != 0) report.message += verify_created({blftkodu});
  report.record_ok = upd.ok;
  report.select_blkodu = upd.select_blkodu;
  return report;
}

DeleteReport TransferRun::delete_records(const std::vector<db::BeklemeRow>& rows) {
  DeleteReport report;
  for (const auto& row : rows) {
    ArchiveDeleteOutcome out = archive_and_delete(row.blkodu, true);
    if (out.gone) {
      ++report.deleted;
    } else {
      report.failures.push_back(blkodu_line(row.blkodu, out.reason));
    }
  }
  report.summary = delete_summary(report.deleted, static_cast<int>(rows.size()), report.failures);
  return report;
}

std::string TransferRun::verify_created(const std::vector<int64_t>& blftkodlari) {
  std::vector<int64_t> keys;
  for (int64_t k : blftkodlari)
    if (k > 0) keys.push_back(k);
  if (keys.empty()) return {};
  try {
    auto client = env_.erp_client();
    archive::TrailStore store(env_.folders);
    const std::string month = util::month_key(util::system_clock().now());
    return verify_created_invoices(*client, store, keys, month, env_.seams.show_verify);
  } catch (const std::exception& e) {
    return std::string("\n\nWolvox kontrolü çalışmadı: ") + e.what();
  }
}

}  // namespace qorvel::transfer
