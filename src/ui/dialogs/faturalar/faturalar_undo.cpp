// The changing actions of the created-invoices window: undo, trail delete
// and the prefix clean-up.
#include <QFileInfo>
#include <set>

#include "archive/silinenler.h"
#include "db/archive_restore.h"
#include "util/text.h"

#include "ui/dialogs/faturalar/faturalar_dialog.h"
#include "ui/dialogs/password/admin_password.h"
#include "ui/prompt/prompter.h"

namespace qorvel::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

// "Satış bekleme listesinde yok: BLKODU 611, 612. Arşiv kopyasından geri getirilsin mi?"
std::string restore_offer(const std::vector<archive::ArchivedRecord>& copies) {
  std::vector<std::string> keys;
  for (const auto& r : copies) keys.push_back(std::to_string(db::listed_key(r)));
  return (copies.size() == 1 ? "Satış" : std::to_string(copies.size()) + " satış") +
         " bekleme listesinde yok: BLKODU " + util::join(keys, ", ") +
         ".\nSilinenler arşivindeki kopyasından bekleme listesine geri getirilsin mi?";
}
}  // namespace

// The client factory reports failure in its result, not by throwing: a null client comes with an
// error title and text, shown here. A null return therefore means the clerk has already seen the
// box, and callers just stop. The std::move is needed because a member of a local is not moved
// implicitly and a unique_ptr cannot be copied.
std::unique_ptr<db::ErpClient> FaturalarDialog::undo_client_or_box() {
  invoice::UndoClient erp = deps_.undo_client(cfg_, dbf_);
  if (!erp.client) prompter_.error(this, qs(erp.error_title), qs(erp.error));
  return std::move(erp.client);
}

// Here failure arrives as an exception, which is turned into a box and a null return, so both
// client helpers look the same to their callers.
std::unique_ptr<db::BeklemeClient> FaturalarDialog::bekleme_client_or_box() {
  try {
    return deps_.bekleme_client(cfg_, dbf_);
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("Bağlantı"), QStringLiteral("Bekleme DB bağlantısı: ") + qs(e.what()));
    return nullptr;
  }
}

void FaturalarDialog::_undo() {
  const auto selected = selected_trails();
  if (selected.empty()) {
    prompter_.warning(this, QStringLiteral("Seçim"), QStringLiteral("Geri alınacak fatura seçin."));
    return;
  }
  // Trails already undone are dropped, so the question counts only what will really be processed:
  // five selected with two undone asks about 3.
  std::vector<archive::InvoiceTrail> kept;
  for (const auto& t : selected)
    if (!t.undone) kept.push_back(t);
  if (kept.empty()) {
    prompter_.info(this, QStringLiteral("Geri al"), QStringLiteral("Seçili kayıtların tümü zaten geri alınmış."));
    return;
  }
  const QString question = QStringLiteral(
                               "%1 fatura DB'den silinecek:\n  STOKHR → FATURAHR → FATURA\nBekleme kayıtlarının "
                               "FIS_NOTU / FATURA_NO temizlenecek.\n\nDevam?")
                               .arg(kept.size());
  if (!prompter_.ask_yes_no(this, QStringLiteral("Geri al"), question)) return;
  // Both clients must be there before anything is changed. If either is null the method leaves
  // with the invoices untouched.
  std::unique_ptr<db::ErpClient> erp = undo_client_or_box();
  if (!erp) return;
  std::unique_ptr<db::BeklemeClient> bekleme = bekleme_client_or_box();
  if (!bekleme) return;
  const invoice::UndoOutcome outcome = invoice::undo_trails(*erp, *bekleme, store_, kept);
  // This must run after the undo, whose result it reads back from the trail files, and before the
  // reset below, because it asks the waiting list through the same client.
  const std::vector<archive::ArchivedRecord> copies = restorable_sales(kept, *bekleme);
  // Nothing stays attached while a box waits for the clerk.
  bekleme.reset();
  erp.reset();
  // The list is reloaded before the message box opens, so the window behind it already shows the
  // new state.
  _on_month_select();
  changed();
  const QString message = qs(invoice::outcome_message("Geri alınan: ", outcome));
  if (copies.empty()) {
    prompter_.info(this, QStringLiteral("Geri al"), message);
    return;
  }
  if (prompter_.ask_yes_no(this, QStringLiteral("Geri al"), message + "\n\n" + qs(restore_offer(copies))))
    restore_sales(copies);
}

std::vector<archive::ArchivedRecord> FaturalarDialog::restorable_sales(const std::vector<archive::InvoiceTrail>& kept,
                                                                       db::BeklemeClient& bekleme) const {
  // The trails in `kept` were read before the undo, so their flags are old. Each file is read
  // again, and only a trail now marked undone gives its sale keys; one that cannot be read or
  // whose undo failed is left out.
  std::set<int64_t> keys;
  for (const auto& t : kept) {
    const auto now = archive::read_trail(t.path);
    if (!now || !now->undone) continue;
    for (int64_t k : now->all_bekleme_blkodlari()) keys.insert(k);
  }
  std::vector<archive::ArchivedRecord> out;
  // With no keys there is nothing to offer, and the archive is not read at all.
  if (keys.empty()) return out;
  try {
    std::set<int64_t> taken;
    for (const auto& r : archive::DeletedArchive(deps_.folders).list_records()) {  // newest copy first
      const int64_t k = db::listed_key(r);
      // The order of the tests matters. A key is taken at its first, newest record, so older
      // copies are skipped and the database is asked at most once per key. With keys 611 and 612,
      // records 611, 700, 611, 612 and sale 612 still pending, only the first 611 is offered.
      if (!keys.count(k) || !taken.insert(k).second || bekleme.exists_bekleme(k)) continue;
      out.push_back(r);
    }
  } catch (const std::exception&) {
    return {};  // the offer is a convenience: the deleted-records window still has the copies
  }
  return out;
}

void FaturalarDialog::restore_sales(const std::vector<archive::ArchivedRecord>& copies) {
  // _undo has released its connection by now, so the restore opens its own, and closes it again
  // before the result box.
  std::unique_ptr<db::BeklemeClient> bekleme = bekleme_client_or_box();
  if (!bekleme) return;
  const db::RestoreReport report = db::restore_archived(*bekleme, archive::DeletedArchive(deps_.folders), copies);
  bekleme.reset();
  changed();
  prompter_.info(this, QStringLiteral("Geri yükleme"), qs(db::restore_message(report)));
}

void FaturalarDialog::_delete_trails() {
  const auto selected = selected_trails();
  if (selected.empty()) {
    prompter_.warning(this, QStringLiteral("Seçim"), QStringLiteral("İzi silinecek kayıt seçin."));
    return;
  }
  const QString question =
      QStringLiteral("%1 iz JSON dosyası silinecek.\nDB üzerindeki fatura/satırlara dokunulmaz.\n\nDevam?")
          .arg(selected.size());
  if (!prompter_.ask_yes_no(this, QStringLiteral("İzi sil"), question)) return;
  // Counts only files really removed, as it is raised after the delete returns. If the third of
  // five fails, the box says 2/5 and the last two are not tried.
  size_t deleted = 0;
  for (const auto& t : selected) {
    try {
      store_.delete_trail_file(t.path);
      ++deleted;
    } catch (const std::exception& e) {
      // Stops here; the trails deleted before stay deleted.
      prompter_.error(this, QStringLiteral("İzi sil"),
                      QStringLiteral("%1 silinemedi:\n%2\n\nSilinen iz: %3/%4")
                          .arg(QFileInfo(qs(t.path.string())).fileName(), qs(e.what()))
                          .arg(deleted)
                          .arg(selected.size()));
      break;
    }
  }
  // Runs after a failure too, so the trails that were deleted leave the list.
  _on_month_select();
}

void FaturalarDialog::_delete_by_prefix() {
  const auto prefix =
      ask_prefix(QStringLiteral("Önek ile sil"), QStringLiteral("FATURA_NO öneki:"), QStringLiteral("GR000"));
  if (!prefix) return;
  std::unique_ptr<db::ErpClient> erp = undo_client_or_box();
  if (!erp) return;
  std::vector<db::InvoiceRef> matches;
  try {
    // The search runs before the password is asked for, so a prefix without invoices ends early.
    // This same list is later counted in the question and handed to the delete, with no second
    // search in between.
    matches = erp->find_invoices_with_prefix(*prefix);
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("DB"), QStringLiteral("Sorgu hatası: ") + qs(e.what()));
    return;
  }
  if (matches.empty()) {
    prompter_.info(this, QStringLiteral("Önek"), QStringLiteral("'%1%' ile başlayan fatura yok.").arg(qs(*prefix)));
    return;
  }
  // Two gates stand before the delete: the administrator password, then a yes to the count and
  // prefix. Failing either leaves the database as it was.
  if (!ask_admin_password(this, prompter_, cfg_)) return;
  const QString question = QStringLiteral("%1 fatura silinecek (önek: '%2').\nBu işlem geri alınamaz. Devam?")
                               .arg(matches.size())
                               .arg(qs(*prefix));
  if (!prompter_.ask_yes_no(this, QStringLiteral("Toplu sil"), question)) return;
  const invoice::UndoOutcome outcome = invoice::delete_invoices(*erp, matches);
  _on_month_select();
  changed();
  prompter_.info(this, QStringLiteral("Tamamlandı"), qs(invoice::outcome_message("Silinen: ", outcome)));
}

}  // namespace qorvel::ui
