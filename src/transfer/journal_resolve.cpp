/*
 * Settles the entries that `orphans` hands over, one at a time, with one `Resolver` collecting the
 * text lines for the caller. For each entry the ERP is asked first whether the invoice under the
 * key is this entry's own. If it is not, the trail and archive copies are removed; if it is, the
 * pending side is finished by removal or by rewrite. An entry is finished only after its work
 * returned true, so a false or an exception leaves it unfinished. The steps therefore have to bear
 * repetition, and each looks at the record's present state before changing it.
 */
#include "transfer/journal_resolve.h"

#include <exception>
#include <iostream>

#include "archive/invoice_trail.h"
#include "archive/partial_transfers.h"
#include "archive/silinenler.h"
#include "invoice/bekleme_update.h"
#include "invoice/invoice_identity.h"
#include "invoice/partial_lines.h"
#include "invoice/sale_invoices.h"
#include "transfer/archive_delete.h"
#include "transfer/claimed_transfer.h"
#include "transfer/journal.h"
#include "transfer/run_texts.h"

namespace qorvel::transfer {

namespace {

// The entry's pending keys go in as the invoice's sales. Customer code and total are passed as
// they stand, so an entry that carries neither is checked with them blank.
invoice::InvoiceIdentity identity_of(const JournalEntry& e) {
  invoice::InvoiceIdentity id;
  id.blftkodu = e.blftkodu;
  id.fatura_no = e.fatura_no;
  id.carikodu = e.carikodu;
  id.toplam = e.toplam;
  id.sales = e.bekleme;
  return id;
}

// An error ends in `ec` and is dropped, and a file that is already gone is no error, so an undo
// can be repeated. The empty path is an entry that names no trail.
void remove_quietly(const fs::path& p) {
  if (p.empty()) return;
  std::error_code ec;
  fs::remove(p, ec);
}

class Resolver {
 public:
  explicit Resolver(const ResolveEnv& env) : env_(env) {}

  // True when the entry is settled and may go.
  bool resolve(const JournalEntry& e, db::ErpClient& erp, db::Connection& con) {
    // This comes before any file is touched: if the check throws, the trail and the copies are
    // still there and the entry stays unfinished.
    const invoice::IdentityCheck id = invoice::check_identity(erp, con, identity_of(e));
    if (!id.same()) {
      // A key that holds another invoice was drawn again after the engine
      // died: this run's invoice never committed.
      remove_quietly(e.trail);
      remove_unjournaled_trails(e);
      for (const auto& p : e.archive_copies) remove_quietly(p);
      const std::string why =
          id.other() ? " (BLFTKODU " + std::to_string(e.blftkodu) + " artık " + invoice::stored_text(id.stored) + ")"
                     : "";
      for (int64_t k : e.bekleme)
        line(k, "yarım kalan aktarım geri alındı; fatura yazılmamıştı" + why + ", kayıt beklemede");
      return true;
    }
    // Any kind other than "subset" takes the full removal.
    return e.kind == "subset" ? finish_subset(e) : finish_full(e);
  }

  std::vector<std::string> lines;

 private:
  // A run can die after its trail is written and before the entry names it.
  // Such a trail holds this entry's key, number and sales and is not undone.
  void remove_unjournaled_trails(const JournalEntry& e) const {
    // A search that throws is only noted in the diagnostics; the undo goes on with the archive
    // copies.
    try {
      for (const auto& t : archive::TrailStore(env_.folders).trails_of_key(e.blftkodu))
        if (!t.undone && t.fatura_no == e.fatura_no && t.all_bekleme_blkodlari() == e.bekleme) remove_quietly(t.path);
    } catch (const std::exception& ex) {
      diag() << "Yarım kalan aktarımın izi aranamadı BLFTKODU=" << e.blftkodu << ": " << ex.what() << std::endl;
    }
  }

  void line(int64_t k, const std::string& text) { lines.push_back(blkodu_line(k, text)); }
  std::ostream& diag() const { return env_.diagnostics ? *env_.diagnostics : std::cout; }

  // Goes through all keys even after one fails. With keys 5, 6 and 7, where 5 is no longer
  // pending, 6 is removed and 7 fails, three lines are added and false is returned; the next
  // resolution finds 5 and 6 gone and has only 7 left to remove.
  bool finish_full(const JournalEntry& e) {
    bool settled = true;
    archive::DeletedArchive archive(env_.folders);
    for (int64_t k : e.bekleme) {
      const std::string head = "fatura " + e.fatura_no + " yazılmıştı";
      if (!env_.bekleme->exists_bekleme(k)) {
        line(k, head + "; kayıt beklemede değil");
        continue;
      }
      const ArchiveDeleteOutcome gone = archive_and_delete(*env_.bekleme, k, env_.deleted_by, archive, diag(), true);
      if (gone.gone) {
        line(k, head + "; kayıt beklemeden kaldırıldı");
      } else {
        line(k, head + " ama beklemeden silinemedi (" + gone.reason + ")");
        settled = false;
      }
    }
    return settled;
  }

  // The rewrite's history event, when the run died between the two.
  void add_missing_history(const JournalEntry& e, const db::BeklemeRow& record) const {
    archive::PartialHistory history(env_.folders);
    const int64_t k = record.blkodu;
    // One event with this invoice's key is enough; without this test a repeated resolution would
    // add a second one.
    for (const auto& ev : history.load_partial_transfers(k))
      if (ev.blftkodu == e.blftkodu) return;
    // The invoiced products are no longer in the rewritten list, so they are picked by number from
    // a copy that carries the old one. The remaining total and count come from the record as it is
    // now: 5 products with 2 invoiced leave a count of 3.
    db::BeklemeRow before = record;
    before.dataset = e.dataset_before;
    archive::PartialTransferInput in;
    in.bekleme_blkodu = k;
    in.fatura_no = e.fatura_no;
    in.blftkodu = e.blftkodu;
    in.remaining_total = record.toplam;
    in.remaining_count = static_cast<int64_t>(parser::parse_dataset(record.dataset).size());
    in.products = invoice::product_dicts_from_bekleme(products_numbered(before, e.rec_nos));
    in.message = "yarım kalan parçalı aktarım · " + e.fatura_no;
    in.old_blkodu = k;
    in.new_blkodu = k;
    history.save_partial_transfer(in);
  }

  bool finish_subset(const JournalEntry& e) {
    // A subset concerns a single record, so only the first key is used; an entry without keys
    // looks up 0.
    const int64_t k = e.bekleme.empty() ? 0 : e.bekleme.front();
    const std::string head = "fatura " + e.fatura_no + " yazılmıştı";
    auto record = env_.bekleme->get_bekleme(k);
    if (!record) {
      line(k, head + "; kayıt beklemede değil");
      return true;
    }
    // A record no longer as it was invoiced was rewritten already (the run
    // died before it could say so): rewriting it again would drop products.
    if (record->dataset.value_or("") != e.dataset_before) {
      add_missing_history(e, *record);
      line(k, head + "; kalan ürünler zaten ayrılmış");
      return true;
    }
    invoice::PartialUpdateRequest req;
    req.record = *record;
    // The numbers refer to the list as it was invoiced. They may be applied to the current record
    // only because the test above found both lists equal.
    req.transferred = products_numbered(*record, e.rec_nos);
    req.detail_products = parser::parse_dataset(record->dataset);
    req.fatura_no = e.fatura_no;
    req.blftkodu = e.blftkodu;
    invoice::PartialUpdateEnv uenv;
    uenv.folders = env_.folders;
    uenv.diagnostics = env_.diagnostics;
    archive::DeletedArchive archive(env_.folders);
    // The update gets its archive-and-delete step as a callback. It captures locals by reference,
    // so it must not be kept beyond this call.
    const auto upd = invoice::update_bekleme_after_partial(
        *env_.bekleme, req,
        [&](db::BeklemeClient& c, int64_t key) { return archive_and_delete(c, key, env_.deleted_by, archive, diag()).gone; },
        uenv);
    line(k, head + "; " + upd.note);
    return upd.ok;  // a failed rewrite is tried again by the next resolution
  }

  // Held by reference: the environment has to outlive the resolver.
  const ResolveEnv& env_;
};

}  // namespace

// The entries stay held in the vector until the function returns. Failures become lines at three
// levels: the journal cannot be read, the ERP cannot be reached, or a single entry fails.
std::vector<std::string> resolve_journal(const ResolveEnv& env) {
  std::vector<std::unique_ptr<Journal::Open>> entries;
  std::vector<fs::path> too_large;
  try {
    entries = Journal(env.folders).orphans(&too_large);
  } catch (const std::exception& e) {
    return {std::string("Aktarım günlüğü okunamadı: ") + e.what()};
  }
  Resolver r(env);
  for (const fs::path& p : too_large)
    r.lines.push_back("Aktarım günlüğü kaydı okunamayacak kadar büyük, elle incelenmeli: " + p.string());
  // With nothing to settle no ERP connection is opened, though oversized files are still reported.
  if (entries.empty()) return r.lines;
  try {
    auto erp = env.erp_client();
    auto con = erp->connect();
    for (auto& open : entries) {
      // Caught per entry, so that one failure does not keep the following entries from being
      // settled.
      try {
        if (r.resolve(open->entry(), *erp, *con)) open->finish();
      } catch (const std::exception& e) {
        for (int64_t k : open->entry().bekleme)
          r.lines.push_back(blkodu_line(k, std::string("yarım kalan aktarım çözülemedi: ") + e.what()));
      }
    }
    con->close();
  } catch (const std::exception& e) {
    r.lines.push_back(std::string("Yarım kalan aktarımlar çözülemedi: ") + e.what());
  }
  return r.lines;
}

}  // namespace qorvel::transfer
