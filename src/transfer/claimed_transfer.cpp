/*
 * Takes one invoice's pending records through lock, check, invoicing and removal, with run() as
 * the entry point. It locks and rereads the records into a State of its own, asks whether the ERP
 * already holds their sale, and then either offers to finish those records or hands the reread
 * rows to the invoice runner. The runner calls back to open the journal entry and, before the
 * commit, to complete it and remove records that share the transaction. Otherwise they are removed
 * or rewritten once the invoice has succeeded. The invoice index, trail identities and check
 * connection stay on the object for later calls.
 */
#include "transfer/claimed_transfer.h"

#include <cmath>
#include <exception>
#include <iostream>
#include <set>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"
#include "db/bekleme_claim.h"
#include "invoice/bekleme_update.h"
#include "invoice/record_invoices.h"
#include "transfer/archive_delete.h"
#include "transfer/run_texts.h"

namespace qorvel::transfer {

namespace {

// A missing dataset counts as an empty one. Totals match within half a hundredth: 100.00 against
// 100.004 passes, 100.00 against 100.01 counts as changed.
bool same_as_previewed(const db::BeklemeRow& previewed, const db::BeklemeRow& now) {
  return previewed.dataset.value_or("") == now.dataset.value_or("") &&
         std::fabs(previewed.toplam - now.toplam) < 0.005;
}

// Works through error codes, so a copy that is missing or cannot be deleted does not stop the
// rest.
void remove_files(const std::vector<fs::path>& paths) {
  for (const auto& p : paths) {
    std::error_code ec;
    fs::remove(p, ec);
  }
}

}  // namespace

// The claim and journal entry of the unit under way.
struct ClaimedTransfers::State {
  // Declared first and so destroyed last: the journal entry's lock is let go before the claim.
  std::unique_ptr<db::BeklemeClaim> claim;
  std::vector<db::BeklemeRow> rows;  // as read again under the claim
  std::unique_ptr<Journal::Open> entry;
  std::vector<fs::path> copies;  // archive copies written before the commit
  // Set by before_commit; while it is false, even a shared invoice takes the path that removes
  // records after the commit.
  bool steps_ran = false;
};

std::vector<parser::BeklemeProduct> products_numbered(const db::BeklemeRow& row,
                                                     const std::vector<int64_t>& rec_nos) {
  const std::set<int64_t> wanted(rec_nos.begin(), rec_nos.end());
  std::vector<parser::BeklemeProduct> out;
  for (auto& p : parser::parse_dataset(row.dataset))
    if (wanted.count(p.rec_no)) out.push_back(std::move(p));
  return out;
}

ClaimedTransfers::ClaimedTransfers(UnitContext ctx, std::vector<int64_t> keys)
    : ctx_(std::move(ctx)), keys_(std::move(keys)), journal_(ctx_.folders) {}

ClaimedTransfers::~ClaimedTransfers() {
  if (!erp_con_) return;
  // An exception leaving a destructor would end the program, so a failed close is dropped.
  try {
    erp_con_->close();
  } catch (const std::exception&) {
  }
}

std::ostream& ClaimedTransfers::diag() const { return ctx_.diagnostics ? *ctx_.diagnostics : std::cout; }

// First looks for a sign of an invoice, in the ERP index or among this installation's trails, and
// reads the invoiced lines only when there is one. The split must then still find a product on an
// invoice. A null `con` means the checks use a connection of their own, opened at first need and
// kept for later calls.
std::optional<invoice::RecordInvoicing> ClaimedTransfers::invoiced_elsewhere(db::Connection* con,
                                                                            const db::BeklemeRow& row) {
  db::ErpClient* erp = ctx_.runner->erp_client();
  if (!erp) return std::nullopt;
  if (!con) {
    if (!erp_con_) erp_con_ = erp->connect();
    con = erp_con_.get();
  }
  // Built once over all of keys_ by whichever check comes first; later checks query the same
  // index.
  if (!index_)
    index_.emplace(*erp, *con, keys_, erp->sequences().faturahr, ctx_.sale_window.lookback,
                   ctx_.sale_window.in_flight);
  if (index_->invoices_of(*con, row.blkodu).empty() && !on_own_invoice(*erp, *con, row.blkodu)) return std::nullopt;
  // Earlier product-subset invoices of the record are no longer in it.
  invoice::RecordInvoicing split = invoice::split_by_invoices(row, invoice::invoiced_lines(*erp, *con, row.blkodu));
  if (!split.any_invoiced()) return std::nullopt;
  return split;
}

UnitOutcome ClaimedTransfers::run(const UnitRequest& request) {
  UnitOutcome out;
  State st;
  st.claim = ctx_.bekleme->claim_bekleme();
  // The lock comes before the read, so the row compared with the preview is the one being held.
  // The first reason found stands, since the later tests run only while `why` is empty.
  for (const auto& row : request.rows) {
    std::string why;
    try {
      if (!st.claim->lock(row.blkodu)) why = "kayıt artık beklemede yok; aktarılmadı";
    } catch (const db::BeklemeBusyError& e) {
      why = std::string("kayıt başka bir bağlantıda işleniyor (kilitli); aktarılmadı — ") + e.what();
    }
    std::optional<db::BeklemeRow> now;
    if (why.empty()) now = ctx_.bekleme->get_bekleme(row.blkodu);
    if (why.empty() && !now) why = "kayıt artık beklemede yok; aktarılmadı";
    if (why.empty() && !same_as_previewed(row, *now))
      why = "kayıt önizlemeden sonra değişti (ürünler veya toplam); aktarılmadı";
    if (!why.empty()) {
      out.lines.push_back(blkodu_line(row.blkodu, why));
    } else {
      st.rows.push_back(std::move(*now));
    }
  }
  // One refused record stops the whole unit: of three records with one changed, nothing is
  // invoiced and only the changed one gets a line.
  if (!out.lines.empty()) {
    out.kind = UnitOutcome::Kind::refused;
    return out;
  }
  db::Connection* shared = ctx_.shared_transaction ? st.claim->connection() : nullptr;
  // The entries point into st.rows, which must not grow or be replaced from here on.
  std::vector<Found> found;
  for (const auto& row : st.rows) {
    auto split = invoiced_elsewhere(shared, row);
    if (!split) continue;
    // Braces evaluate from left to right, so the number is copied before the split is moved from.
    found.push_back({&row, split->fatura_no, std::move(*split)});
    // `lines` was empty before this loop and gains one entry per found record, so lines[i] belongs
    // to found[i]; offer_and_finish relies on that.
    out.lines.push_back(blkodu_line(row.blkodu, "zaten faturalı: " + found.back().fatura_no));
  }
  // One record already invoiced keeps the whole unit from being invoiced, even if the others are
  // free. A subset request only reports it and gets no offer to finish.
  if (!found.empty()) {
    out.kind = UnitOutcome::Kind::already_invoiced;
    out.result.fatura_no = found.front().fatura_no;
    if (!request.products) offer_and_finish(st, found, out);
    return out;
  }
  invoice(st, request, out);
  return out;
}

void ClaimedTransfers::offer_and_finish(State& st, const std::vector<Found>& found, UnitOutcome& out) {
  archive::DeletedArchive archive(ctx_.folders);
  auto* claim = st.claim.get();
  for (size_t i = 0; i < found.size(); ++i) {
    const db::BeklemeRow& row = *found[i].row;
    const size_t uninvoiced = found[i].split.remaining.size();
    // Without a callback the answer counts as no, and the record is left as it is.
    if (!ctx_.offer_finish || !ctx_.offer_finish(row, found[i].fatura_no, uninvoiced)) continue;
    if (uninvoiced > 0) {
      keep_uninvoiced(found[i], out.lines[i], out);
      continue;
    }
    // With no product left uninvoiced the whole record goes. The removal runs through the claim
    // and is settled by the commit after the loop, which is why a failed commit sets the count
    // back to 0.
    const ArchiveDeleteOutcome gone =
        archive_and_delete(*ctx_.bekleme, row.blkodu, ctx_.deleted_by, archive, diag(), true,
                           [claim](int64_t k) { return claim->remove(k); });
    if (gone.gone) {
      ++out.removed;
      out.lines[i] += " · beklemeden kaldırıldı";
    } else {
      out.removal_errors.push_back(blkodu_line(row.blkodu, gone.reason));
    }
  }
  try {
    st.claim->commit();
  } catch (const std::exception& e) {
    out.removed = 0;
    for (const auto& f : found)
      out.removal_errors.push_back(blkodu_line(f.row->blkodu, std::string("silinemedi (") + e.what() + ")"));
  }
}

void ClaimedTransfers::read_own_invoices(const std::vector<int64_t>& sale_keys) {
  const std::set<int64_t> asked(sale_keys.begin(), sale_keys.end());
  try {
    // Undone and stale trails are passed over. A trail can also name sales that were not asked for
    // or were read earlier; those are skipped, so a later read does not add them twice.
    for (const auto& t : archive::TrailStore(ctx_.folders).trails_of_sales(sale_keys))
      if (!t.undone && !t.stale)
        for (int64_t k : t.all_bekleme_blkodlari())
          if (asked.count(k) && !own_read_.count(k)) own_invoices_.emplace(k, invoice::identity_of(t));
  } catch (const std::exception& e) {
    diag() << "İzler okunamadı: " << e.what() << std::endl;
  }
  // Keys are marked even when no trail names them, so a sale without own invoices is not looked up
  // again.
  own_read_.insert(sale_keys.begin(), sale_keys.end());
}

bool ClaimedTransfers::on_own_invoice(db::ErpClient& erp, db::Connection& con, int64_t blkodu) {
  // The first check reads the keys of the whole run together; a key outside them is read alone
  // when it comes up.
  if (own_read_.empty()) read_own_invoices(keys_);
  if (!own_read_.count(blkodu)) read_own_invoices({blkodu});
  const auto [first, last] = own_invoices_.equal_range(blkodu);
  // A trail is not enough by itself: its invoice counts only if check_identity finds the same one
  // in the ERP. A sale may have several, and one match settles it.
  for (auto it = first; it != last; ++it)
    if (invoice::check_identity(erp, con, it->second).same()) return true;
  return false;
}

// Treats the earlier invoice like a subset transfer: its products are passed as `transferred` to
// the same partial update that rewrite_after_subset uses. Success extends the record's line, while
// failure or an exception ends up in removal_errors, so the caller can go on to the next record.
void ClaimedTransfers::keep_uninvoiced(const Found& found, std::string& line, UnitOutcome& out) {
  const db::BeklemeRow& row = *found.row;
  invoice::PartialUpdateRequest req;
  req.record = row;
  req.transferred = found.split.invoiced;
  req.detail_products = parser::parse_dataset(row.dataset);
  req.fatura_no = found.split.fatura_no;
  req.blftkodu = found.split.blftkodu;
  invoice::PartialUpdateEnv env;
  env.folders = ctx_.folders;
  env.diagnostics = ctx_.diagnostics;
  archive::DeletedArchive archive(ctx_.folders);
  invoice::PartialUpdateResult upd;
  try {
    upd = invoice::update_bekleme_after_partial(
        *ctx_.bekleme, req,
        [&](db::BeklemeClient& c, int64_t k) { return archive_and_delete(c, k, ctx_.deleted_by, archive, diag()).gone; },
        env);
  } catch (const std::exception& e) {
    upd.note = std::string("Bekleme güncelleme hatası: ") + e.what();
  }
  if (upd.ok) {
    line += " · faturasız " + std::to_string(found.split.remaining.size()) + " ürün beklemede bırakıldı";
  } else {
    out.removal_errors.push_back(blkodu_line(row.blkodu, upd.note));
  }
}

// Fills one JournalEntry in stages: kind and keys here, the invoice's data in before_trail, the
// trail path and archive copies in before_commit. Both callbacks refer to locals of this method
// and must not outlive it.
void ClaimedTransfers::invoice(State& st, const UnitRequest& request, UnitOutcome& out) {
  JournalEntry entry;
  entry.kind = request.products ? "subset" : "full";
  db::Connection* shared = ctx_.shared_transaction ? st.claim->connection() : nullptr;
  // A subset is not marked shared even on the shared connection, because its record is rewritten
  // after the commit and not removed within it.
  entry.shared = shared && !request.products;
  for (const auto& row : st.rows) entry.bekleme.push_back(row.blkodu);
  if (request.products) {
    for (const auto& p : *request.products) entry.rec_nos.push_back(p.rec_no);
    entry.dataset_before = st.rows.front().dataset.value_or("");
  }

  invoice::CommitSteps steps;
  steps.connection = shared;
  steps.before_trail = [&](const archive::TrailInput& trail) {
    entry.blftkodu = trail.blftkodu;
    entry.fatura_no = trail.fatura_no;
    entry.carikodu = trail.carikodu;
    entry.toplam = trail.toplam;
    // The journal file is named after blftkodu, so the entry cannot be opened before the trail
    // data brings that key.
    st.entry = journal_.begin(entry);
  };
  steps.before_commit = [&](const fs::path& trail) {
    st.steps_ran = true;
    entry.trail = trail;
    if (entry.shared) {
      archive::DeletedArchive archive(ctx_.folders);
      auto* claim = st.claim.get();
      for (const auto& row : st.rows) {
        ArchiveDeleteOutcome gone =
            archive_and_delete(*ctx_.bekleme, row.blkodu, ctx_.deleted_by, archive, diag(), true,
                               [claim](int64_t k) { return claim->remove(k); });
        // Noted before the check below, so that a copy whose removal failed is also deleted when
        // the invoice fails.
        if (!gone.copy.empty()) st.copies.push_back(gone.copy);
        if (!gone.gone) throw RuntimeError(blkodu_line(row.blkodu, gone.reason));
      }
      entry.archive_copies = st.copies;
    }
    // Comes after the removals so that the written entry lists the copies they left.
    st.entry->update(entry);
  };
  // `steps` is a local, so the runner's pointer to it is cleared on both ways out, normal return
  // and exception.
  ctx_.runner->set_commit_steps(&steps);
  try {
    if (request.products) {
      out.result = ctx_.runner->create_from_products(st.rows.front(), request.kasa, request.kapali, *request.products);
    } else if (st.rows.size() == 1) {
      out.result = ctx_.runner->create_from_bekleme(st.rows.front(), request.kasa, request.kapali);
    } else {
      out.result = ctx_.runner->create_from_beklemeler(st.rows, request.kasa, request.kapali);
    }
  } catch (...) {
    ctx_.runner->set_commit_steps(nullptr);
    throw;
  }
  ctx_.runner->set_commit_steps(nullptr);
  if (!out.result.success) {
    out.kind = UnitOutcome::Kind::failed;
    // The records stay pending after a failed invoice, so their archive copies are dropped and the
    // journal entry is closed with nothing to resolve.
    remove_files(st.copies);
    if (st.entry) st.entry->finish();
    return;
  }
  out.kind = UnitOutcome::Kind::invoiced;
  if (request.products) {
    rewrite_after_subset(st, request, out);
  } else if (entry.shared && st.steps_ran) {
    st.claim->commit();  // settled with the invoice
    out.removed = static_cast<int>(st.rows.size());
  } else {
    finish_after_commit(st, request, out);
  }
  // A subset's entry stays until its record is rewritten: the resolution
  // retries the rewrite, so the invoiced products never stay pending.
  const bool done = request.products ? out.rewrite_ok : out.removal_errors.empty();
  // A full transfer likewise keeps its entry as long as a record could not be removed.
  if (st.entry && done) st.entry->finish();
}

// The invoice already stands here, so a failed removal is reported beside it and does not change
// the outcome's kind.
void ClaimedTransfers::finish_after_commit(State& st, const UnitRequest&, UnitOutcome& out) {
  archive::DeletedArchive archive(ctx_.folders);
  auto* claim = st.claim.get();
  for (const auto& row : st.rows) {
    const ArchiveDeleteOutcome gone =
        archive_and_delete(*ctx_.bekleme, row.blkodu, ctx_.deleted_by, archive, diag(), true,
                           [claim](int64_t k) { return claim->remove(k); });
    if (gone.gone) {
      ++out.removed;
    } else {
      out.removal_errors.push_back(blkodu_line(row.blkodu, "aktarıldı ama beklemeden " + gone.reason));
    }
  }
  try {
    st.claim->commit();
  } catch (const std::exception& e) {
    // A failed commit overrides the single results: two removals and one error among three records
    // become 0 removed and three errors.
    out.removed = 0;
    out.removal_errors.clear();
    for (const auto& row : st.rows)
      out.removal_errors.push_back(blkodu_line(row.blkodu, std::string("aktarıldı ama beklemeden silinemedi (") + e.what() + ")"));
  }
}

// Rewrites the record while the claim still holds its lock and ends the claim only afterwards. The
// resulting rewrite_ok decides in invoice() whether the journal entry may be closed.
void ClaimedTransfers::rewrite_after_subset(State& st, const UnitRequest& request, UnitOutcome& out) {
  invoice::PartialUpdateResult upd;
  try {
    invoice::PartialUpdateRequest req;
    req.record = st.rows.front();
    req.transferred = *request.products;
    req.detail_products = request.detail_products;
    req.fatura_no = out.result.fatura_no;
    req.blftkodu = out.result.fatura_blkodu.value_or(0);
    invoice::PartialUpdateEnv env;
    env.folders = ctx_.folders;
    env.diagnostics = ctx_.diagnostics;
    archive::DeletedArchive archive(ctx_.folders);
    upd = invoice::update_bekleme_after_partial(
        *ctx_.bekleme, req,
        [&](db::BeklemeClient& c, int64_t k) {
          return archive_and_delete(c, k, ctx_.deleted_by, archive, diag()).gone;
        },
        env);
  } catch (const std::exception& e) {
    // Starts from an empty result, so only the error note and the record's own key, as the one to
    // select, are passed on.
    upd = {};
    upd.note = std::string("Bekleme güncelleme hatası: ") + e.what();
    upd.select_blkodu = st.rows.front().blkodu;
  }
  try {
    st.claim->commit();
  } catch (const std::exception&) {
    // The rewrite committed on its own; the claim only held the lock.
  }
  out.rewrite_note = upd.note;
  out.rewrite_ok = upd.ok;
  out.select_blkodu = upd.select_blkodu;
}

}  // namespace qorvel::transfer
