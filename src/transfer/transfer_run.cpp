/*
 * Runs transfers in three forms: record by record, many records into one invoice, or some products
 * of one record. Each form settles unfinished journal entries before its first unit, passes its
 * units to `ClaimedTransfers`, turns the `UnitOutcome` into log entries and a report, and finally
 * reads the created invoices back from the ERP. That read-back may wait for the user, so claims,
 * progress and the kept pending-list connection are all let go before it. Deleting records is a
 * separate path that goes straight to archive and delete. The window is reached only through the
 * optional callbacks in `seams`, each tested before it is called.
 */
#include "transfer/transfer_run.h"

#include <exception>
#include <iostream>

#include "archive/silinenler.h"
#include "archive/transfer_log.h"
#include "transfer/journal_resolve.h"
#include "transfer/verify_created.h"
#include "util/text.h"

namespace qorvel::transfer {

// The progress of one run, closed once whatever ends the run.
class RunProgress {
 public:
  RunProgress(const RunSeams& seams, const std::string& title, int steps) : seams_(seams) {
    if (seams_.progress_open) seams_.progress_open(title, steps);
  }
  ~RunProgress() { close(); }
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // Does not look at `closed_`, so the last update has to come before `close`.
  void update(int done, const std::string& text) const {
    if (seams_.progress) seams_.progress(done, text);
  }
  void close() {
    // An explicit early close and the destructor both come here; the flag keeps the callback from
    // being called twice.
    if (closed_) return;
    closed_ = true;
    if (seams_.progress_close) seams_.progress_close();
  }

 private:
  const RunSeams& seams_;
  bool closed_ = false;
};

namespace {

std::vector<int64_t> keys_of(const std::vector<db::BeklemeRow>& rows) {
  std::vector<int64_t> keys;
  for (const auto& r : rows) keys.push_back(r.blkodu);
  return keys;
}

std::string joined(const std::vector<std::string>& lines) { return util::join(lines, "\n"); }

// A unit that could not even be claimed (the connection failed): its reason.
UnitOutcome unit_error(const std::vector<db::BeklemeRow>& rows, const std::exception& e) {
  UnitOutcome out;
  // Marked as refused so that callers treat an exception like a refused claim, with one line for
  // each record of the unit.
  out.kind = UnitOutcome::Kind::refused;
  for (const auto& r : rows) out.lines.push_back(blkodu_line(r.blkodu, e.what()));
  return out;
}

}  // namespace

// Puts an invoice into exactly one of the two lists. A result without a positive key is ignored,
// and one whose trail is missing or cannot be read is kept by its key alone, so it still takes
// part in the read-back.
void TransferRun::Created::add(const TransferResult& r) {
  if (!r.fatura_blkodu || *r.fatura_blkodu <= 0) return;
  if (!r.trail.empty()) {
    if (auto t = archive::read_trail(r.trail)) {
      trails.push_back(std::move(*t));
      return;
    }
  }
  without_trail.push_back(*r.fatura_blkodu);
}

// The pending-list connection is kept open from here until `verify_created` lets it go or the
// object ends.
TransferRun::TransferRun(RunEnv env) : env_(std::move(env)) {
  if (env_.bekleme) keeping_ = env_.bekleme->keep_connection();
}

TransferRun::~TransferRun() = default;

std::ostream& TransferRun::diag() const { return env_.diagnostics ? *env_.diagnostics : std::cout; }

void TransferRun::status(const std::string& text) const {
  if (env_.seams.status) env_.seams.status(text);
}

// A failure to write the log goes to the diagnostics only. The invoice may already be committed by
// then, and an exception here would break off the run and lose its report.
void TransferRun::log(const db::BeklemeRow& row, const TransferResult& result, const std::string& status) {
  try {
    archive::TransferLogInput in;
    in.status = status;
    in.bekleme_blkodu = row.blkodu;
    in.carikodu = row.carikodu;
    in.unvani = row.unvani;
    in.toplam = row.toplam;
    // The log never gets a blank message: an empty one becomes "ok" or "failed" according to the
    // result.
    in.message = result.message.empty() ? (result.success ? "ok" : "failed") : result.message;
    in.fatura_no = result.fatura_no;
    in.blftkodu = result.fatura_blkodu.value_or(0);
    archive::TransferLog(env_.folders).save_transfer_log(in);
  } catch (const std::exception& e) {
    diag() << "Aktarım logu yazılamadı BLKODU=" << row.blkodu << ": " << e.what() << "\n";
  }
}

// The context carries plain pointers to the runner and the pending client, so both must outlive
// the `ClaimedTransfers` built from it. The callers keep the runner in a local declared before the
// units.
UnitContext TransferRun::unit_context(InvoiceRunner& runner) const {
  UnitContext ctx;
  ctx.bekleme = env_.bekleme;
  ctx.runner = &runner;
  ctx.folders = env_.folders;
  ctx.deleted_by = env_.deleted_by;
  ctx.diagnostics = env_.diagnostics;
  ctx.shared_transaction = env_.shared_transaction;
  ctx.offer_finish = env_.seams.offer_finish;
  ctx.sale_window = env_.sale_window;
  return ctx;
}

// Hands the resolver this run's clients and folders. The callback hears of it only when there are
// lines to show.
void TransferRun::resolve_unfinished() {
  ResolveEnv r;
  r.bekleme = env_.bekleme;
  r.erp_client = env_.erp_client;
  r.folders = env_.folders;
  r.deleted_by = env_.deleted_by;
  r.diagnostics = env_.diagnostics;
  const auto lines = resolve_journal(r);
  if (!lines.empty() && env_.seams.resolved) env_.seams.resolved(lines);
}

BatchReport TransferRun::batch(const std::vector<db::BeklemeRow>& rows,
                               const std::vector<std::string>& skipped,
                               const std::optional<std::string>& kasa, bool kapali) {
  // Made before the journal is touched: if it throws, the batch ends with nothing changed.
  auto runner = env_.make_runner();
  resolve_unfinished();
  const int n = static_cast<int>(rows.size());
  BatchReport report;
  BatchTally& tally = report.tally;
  tally.total = n;
  tally.skipped = skipped;
  Created created;
  {
    // Claims end with the loop: nothing stays locked while the read-back waits for the user.
    ClaimedTransfers units(unit_context(*runner), keys_of(rows));
    // Declared after the claims, so at the end of the block the progress closes first and the
    // claims are released after it.
    RunProgress progress(env_.seams, n > 1 ? "Toplu ERP aktarım" : "ERP aktarım", n);
    for (int i = 0; i < n; ++i) {
      const auto& row = rows[static_cast<size_t>(i)];
      // Asked only between records, so a record under way is carried through. With 5 rows and a
      // stop seen at i = 2, two were processed, `stopped` is 3 and `stopped_before` is the key of
      // the third row.
      if (stop_asked()) {
        tally.stopped = n - i;
        tally.stopped_before = row.blkodu;
        break;
      }
      run_one(units, row, kasa, kapali, tally, created, progress, i, n);
    }
  }
  // Without a single invoice the read-back is skipped and no ERP client is made for it.
  const std::string verify = tally.ok > 0 ? verify_created(created) : std::string();
  report.summary = batch_summary(tally, verify);
  return report;
}

// Without the callback a run cannot be stopped.
bool TransferRun::stop_asked() const { return env_.seams.stop_requested && env_.seams.stop_requested(); }

// Takes one record through its unit and books the outcome in the tally, the log and the list for
// the read-back. Nothing thrown by the unit leaves this method, so the batch goes on with the next
// record.
void TransferRun::run_one(ClaimedTransfers& units, const db::BeklemeRow& row,
                          const std::optional<std::string>& kasa, bool kapali, BatchTally& tally,
                          Created& created, const RunProgress& progress, int i, int n) {
  const std::string id = std::to_string(row.blkodu);
  const std::string at = std::to_string(i + 1) + "/" + std::to_string(n);
  // The counter names the record under way, as the status line does.
  progress.update(i + 1, "Aktarılıyor: BLKODU " + id + "…");
  status("ERP'ye aktarılıyor: BLKODU " + id + "… (" + at + ")");
  UnitOutcome u;
  try {
    // The empty second and third members mean that the whole record is transferred, not a product
    // subset.
    u = units.run({{row}, std::nullopt, {}, kasa, kapali});
  } catch (const std::exception& e) {
    u = unit_error({row}, e);
  }
  using Kind = UnitOutcome::Kind;
  if (u.kind == Kind::refused) {
    tally.errors.insert(tally.errors.end(), u.lines.begin(), u.lines.end());
    log(row, {false, joined(u.lines), "", std::nullopt, {}}, "failed");
  } else if (u.kind == Kind::already_invoiced) {
    // Counted as skipped and not logged, since this run attempted no invoice for it.
    tally.skipped.insert(tally.skipped.end(), u.lines.begin(), u.lines.end());
  } else if (u.kind == Kind::failed) {
    tally.errors.push_back(blkodu_line(row.blkodu, u.result.message));
    log(row, u.result, "failed");
  } else {
    ++tally.ok;
    created.add(u.result);
    log(row, u.result, "ok");
    tally.archived += u.removed;
  }
  // Applies to every kind. An invoiced record that could not be removed counts in `ok` and still
  // adds an error, so 3/3 successful can stand beside one error.
  tally.errors.insert(tally.errors.end(), u.removal_errors.begin(), u.removal_errors.end());
  if (env_.seams.unit_done) env_.seams.unit_done(row, u);
  progress.update(i + 1, (u.kind == Kind::invoiced ? "Tamam: BLKODU " : "Hata: BLKODU ") + id);
}

// All rows form one unit with one outcome: they are invoiced together or not at all. An exception
// from the unit is turned into an outcome as in the batch.
MergedReport TransferRun::merged(const std::vector<db::BeklemeRow>& rows,
                                 const std::vector<std::string>& skipped,
                                 const std::optional<std::string>& kasa, bool kapali) {
  const int n = static_cast<int>(rows.size());
  UnitOutcome u;
  resolve_unfinished();
  {
    RunProgress progress(env_.seams, "Tek fatura aktarım", 1);
    progress.update(0, std::to_string(n) + " bekleme → tek fatura…");
    status("Tek fatura oluşturuluyor (" + std::to_string(n) + " kayıt)…");
    auto runner = env_.make_runner();
    ClaimedTransfers units(unit_context(*runner), keys_of(rows));
    try {
      u = units.run({rows, std::nullopt, {}, kasa, kapali});
    } catch (const std::exception& e) {
      u = unit_error(rows, e);
    }
    // Only the invoiced and failed kinds carry their text in the result; the others speak through
    // their lines.
    const std::string& text = u.kind == UnitOutcome::Kind::invoiced || u.kind == UnitOutcome::Kind::failed
                                  ? u.result.message
                                  : joined(u.lines);
    progress.update(1, text.empty() ? std::string("Bitti") : util::utf8_left(text, 80));
  }
  // Called after the block, when progress and claims are already closed; each row is given the
  // same shared outcome.
  if (env_.seams.unit_done)
    for (const auto& row : rows) env_.seams.unit_done(row, u);
  MergedReport report;
  // Starts as true so that the early return below reports an error without setting it; an invoiced
  // unit overwrites it at the end from its removal errors.
  report.has_errors = true;
  if (u.kind != UnitOutcome::Kind::invoiced) {
    if (u.kind == UnitOutcome::Kind::failed) {
      for (const auto& row : rows) log(row, u.result, "failed");
      report.summary = u.result.message;
    } else {
      report.summary = joined(u.lines);
      if (!u.removal_errors.empty()) report.summary += "\n" + joined(u.removal_errors);
    }
    return report;
  }
  report.invoiced = true;
  MergedOutcome out;
  out.message = u.result.message;
  out.total = n;
  out.skipped = static_cast<int>(skipped.size());
  out.archived = u.removed;
  out.errors = u.removal_errors;
  // One invoice gives one log entry per record, all with the same number and key.
  for (const auto& row : rows) log(row, u.result, "ok");
  Created created;
  created.add(u.result);
  report.summary = merged_summary(out, verify_created(created));
  report.has_errors = !out.errors.empty();
  return report;
}

// The stage tells how far the run came. An exception leaves it at its initial value, a unit
// without an invoice sets `not_invoiced`, and from `invoiced` on the invoice stands even if the
// rewrite of the record failed, which only `record_ok` shows.
SubsetReport TransferRun::products_subset(const db::BeklemeRow& row,
                                          const std::vector<parser::BeklemeProduct>& products,
                                          const std::vector<parser::BeklemeProduct>& detail_products,
                                          const std::optional<std::string>& kasa, bool kapali,
                                          const std::string& title) {
  SubsetReport report;
  resolve_unfinished();
  RunProgress progress(env_.seams, title, 2);
  UnitOutcome u;
  try {
    progress.update(0, std::to_string(products.size()) + " ürün → fatura…");
    auto runner = env_.make_runner();
    // Lives inside the try block, so the record's claim ends there, before the read-back.
    ClaimedTransfers units(unit_context(*runner), {row.blkodu});
    u = units.run({{row}, products, detail_products, kasa, kapali});
    progress.update(1, u.kind == UnitOutcome::Kind::invoiced ? "Kalan satırlar hesaplanıyor…" : "Fatura hatası");
  } catch (const std::exception& e) {
    // Closed by hand on each way out, so the progress is gone before the caller shows the message.
    progress.close();
    report.message = e.what();
    return report;
  }
  if (u.kind != UnitOutcome::Kind::invoiced) {
    progress.close();
    report.stage = SubsetReport::Stage::not_invoiced;
    if (u.kind == UnitOutcome::Kind::failed) {
      log(row, u.result, "failed");
      report.message = u.result.message;
    } else {
      report.message = joined(u.lines);
      // A refusal is logged as failed; a record that was already invoiced is reported but leaves
      // no log entry.
      if (u.kind == UnitOutcome::Kind::refused) log(row, {false, report.message, "", std::nullopt, {}}, "failed");
    }
    return report;
  }
  report.stage = SubsetReport::Stage::invoiced;
  log(row, u.result, "ok");
  progress.update(2, util::utf8_left(u.rewrite_note.empty() ? "Bekleme yenilendi" : u.rewrite_note, 80));
  // Must come before `verify_created`: the progress object lives to the end of the method and
  // would otherwise stay open during the read-back.
  progress.close();
  report.message = u.result.message + "\n" + u.rewrite_note;
  Created created;
  created.add(u.result);
  report.message += verify_created(created);
  report.record_ok = u.rewrite_ok;
  report.select_blkodu = u.select_blkodu;
  return report;
}

// A record that cannot be deleted is noted with its reason and the rest go on. The report keeps
// all failures, while the summary text prints at most five.
DeleteReport TransferRun::delete_records(const std::vector<db::BeklemeRow>& rows) {
  DeleteReport report;
  archive::DeletedArchive archive(env_.folders);
  for (const auto& row : rows) {
    ArchiveDeleteOutcome out = archive_and_delete(*env_.bekleme, row.blkodu, env_.deleted_by, archive, diag(), true);
    if (out.gone) {
      ++report.deleted;
    } else {
      report.failures.push_back(blkodu_line(row.blkodu, out.reason));
    }
  }
  report.summary = delete_summary(report.deleted, static_cast<int>(rows.size()), report.failures);
  return report;
}

std::string TransferRun::verify_created(const Created& created) {
  // The read-back may open a window that waits for the user: the pending list is let go first.
  keeping_.reset();
  // Nothing was created, so no client is made and the summary gets no read-back part.
  if (created.trails.empty() && created.without_trail.empty()) return {};
  try {
    auto client = env_.erp_client();
    return verify_run_invoices(*client, created.trails, created.without_trail, env_.seams.show_verify);
  } catch (const std::exception& e) {
    // The invoices exist by now, so a failed read-back becomes a sentence in the summary; an
    // exception would cost the caller the report of what was done.
    return std::string("\n\nWolvox kontrolü çalışmadı: ") + e.what();
  }
}

}  // namespace qorvel::transfer
