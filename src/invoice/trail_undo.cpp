/*
 * Takes invoices out of the ERP again, either from trails after an identity check or by key alone,
 * and words the result for the user. A caller gets its client from undo_erp_client, runs one of
 * the two loops with it, and gives the UndoOutcome to outcome_message. For a trail the order is
 * check, delete, mark, then clear the pending records; a refusal or a throwing delete leaves that
 * path before the pending records are touched. Nothing here restores earlier invoices when a later
 * one fails.
 */
#include "invoice/trail_undo.h"

#include "db/bekleme.h"
#include "db/erp_factory.h"
#include "invoice/invoice_identity.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

constexpr size_t kShownErrors = 8;

db::InvoiceKeys keys_of(const archive::InvoiceTrail& t) {
  return {t.faturahr_kodlari, t.stokhr_kodlari, t.carihr_kodlari, t.kasahr_kodlari};
}

// Failures are ignored: the invoice is gone whatever the pending list says.
void clear_pending_marks(db::BeklemeClient& bekleme, const archive::InvoiceTrail& t) {
  for (int64_t key : t.all_bekleme_blkodlari()) {
    // Each update has a try of its own, so a failed note still lets the number be cleared, and one
    // bad key does not stop the others.
    try {
      bekleme.update_fis_notu(key, "");
    } catch (const std::exception&) {
    }
    try {
      bekleme.update_fatura_no(key, "");
    } catch (const std::exception&) {
    }
  }
}

// Uses a connection opened for this check alone and closed before the delete starts. If the check
// throws, the exception reaches the loop in undo_trails, which lists it and deletes nothing for
// that trail.
IdentityCheck identity_now(db::ErpClient& erp, const archive::InvoiceTrail& t) {
  auto con = erp.connect();
  IdentityCheck id = check_identity(erp, *con, identity_of(t));
  con->close();
  return id;
}

}  // namespace

UndoClient undo_erp_client(const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
  UndoClient out;
  if (db::resolve_bekleme_source(dbf) == "firebird") {
    if (util::trim(cfg.firebird.database).empty()) {
      out.error_title = "Firebird";
      out.error = "Firebird kaynak seçili — geri almak için .fdb yolu gerekli.";
    } else {
      out.client = db::make_firebird_erp_client(cfg.firebird, cfg);
    }
    return out;
  }
  const config::SqlSettings sql = dbf.sql_for_erp().value_or(cfg.sql);
  // Refused only when server and database are both blank; either one filled in is enough to build
  // a client.
  if (util::trim(sql.server).empty() && util::trim(sql.database).empty()) {
    out.error_title = "SQL";
    out.error = "SQL ERP ayarı yok — geri alınamaz.";
  } else {
    out.client = db::make_sql_erp_client(sql, cfg);
  }
  return out;
}

UndoOutcome undo_trails(db::ErpClient& erp, db::BeklemeClient& bekleme, const archive::TrailStore& store,
                        const std::vector<archive::InvoiceTrail>& trails) {
  UndoOutcome out;
  out.total = static_cast<int>(trails.size());
  for (const archive::InvoiceTrail& t : trails) {
    const std::string where = t.fatura_no + " (BLFTKODU " + std::to_string(t.blftkodu) + "): ";
    try {
      if (t.stale) {
        out.errors.push_back(where + "iz eskimiş (" + t.stale_reason + "); geri alınmadı");
        continue;
      }
      const IdentityCheck id = identity_now(erp, t);
      if (id.other()) {
        const std::string reason =
            "anahtarda artık " + stored_text(id.stored) + " var; iz " + sales_text(t.all_bekleme_blkodlari()) + " için";
        out.errors.push_back(where + reason + "; geri alınmadı");
        // A failed mark adds a second error line for the same invoice, so there can be more errors
        // than invoices.
        try {
          store.mark_stale(t.path, reason);
        } catch (const std::exception& e) {
          out.errors.push_back(where + "iz işaretlenemedi — " + e.what());
        }
        continue;
      }
      // A key without its header may already serve another invoice's rows.
      const db::DeleteCounts counts =
          id.same() ? erp.delete_invoice(t.blftkodu, keys_of(t)) : db::DeleteCounts{};
      // Empty counts mean that the delete found no rows or was skipped. Either way done stays as
      // it was: three trails with one already gone give 2/3 and one error line.
      if (counts.nothing_deleted()) {
        out.errors.push_back(t.fatura_no + ": zaten yok");
      } else {
        ++out.done;
        try {
          store.mark_undone(t.path);
        } catch (const std::exception& e) {
          out.errors.push_back(where + "iz işaretlenemedi — " + e.what());
        }
      }
      clear_pending_marks(bekleme, t);
    } catch (const std::exception& e) {
      out.errors.push_back(where + e.what());
    }
  }
  return out;
}

UndoOutcome delete_invoices(db::ErpClient& erp, const std::vector<db::InvoiceRef>& invoices) {
  UndoOutcome out;
  out.total = static_cast<int>(invoices.size());
  for (const db::InvoiceRef& inv : invoices) {
    try {
      erp.delete_invoice(inv.blkodu);
      ++out.done;
    } catch (const std::exception& e) {
      out.errors.push_back(inv.fatura_no + " (" + std::to_string(inv.blkodu) + "): " + e.what());
    }
  }
  return out;
}

std::string outcome_message(const std::string& head, const UndoOutcome& outcome) {
  std::string msg = head + std::to_string(outcome.done) + "/" + std::to_string(outcome.total);
  if (outcome.errors.empty()) return msg;
  msg += "\n\nHatalar:";
  // With 11 errors the first 8 are listed and the last 3 left out.
  for (size_t i = 0; i < outcome.errors.size() && i < kShownErrors; ++i) msg += "\n• " + outcome.errors[i];
  return msg;
}

std::optional<std::string> usable_prefix(const std::string& entered) {
  std::string p = util::trim(entered);
  // Counts characters, not bytes: a lone "Ş" takes two bytes but is still refused.
  if (util::utf8_length(p) < 2) return std::nullopt;
  return p;
}

}  // namespace qorvel::invoice
