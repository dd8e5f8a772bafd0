// The reading actions of the created-invoices window and the STOKHR repair.
#include "ui/dialogs/faturalar/faturalar_dialog.h"

#include "ui/dialogs/password/admin_password.h"
#include "ui/prompt/prompter.h"

namespace qorvel::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Null means the connection failed and the user has already seen why, so callers return without a
// message of their own.
std::unique_ptr<db::ErpClient> FaturalarDialog::erp_client_or_box() {
  try {
    return deps_.erp_client(cfg_, dbf_);
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("Bağlantı"), qs(e.what()));
    return nullptr;
  }
}

// Compares the selected trails with the ERP, records the stale ones in the trail store and then
// shows every result. selected_trails returns copies, so the list stays valid when the table is
// reloaded below.
void FaturalarDialog::_check() {
  const auto trails = selected_trails();
  if (trails.empty()) {
    prompter_.warning(this, QStringLiteral("Seçim"), QStringLiteral("Kontrol edilecek fatura seçin."));
    return;
  }
  std::unique_ptr<db::ErpClient> client = erp_client_or_box();
  if (!client) return;
  std::vector<invoice::TransferVerifyResult> results;
  try {
    results = invoice::verify_trails(*client, trails);
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("Wolvox kontrolü"), QStringLiteral("Okuma hatası: ") + qs(e.what()));
    return;
  }
  bool marked = false;
  // Results are matched to trails by position: results[i] speaks for trails[i]. The double bound
  // keeps the index inside both lists should their lengths differ.
  for (size_t i = 0; i < results.size() && i < trails.size(); ++i) {
    if (!results[i].stale) continue;
    try {
      store_.mark_stale(trails[i].path, results[i].stale_reason);
      marked = true;
    } catch (const std::exception&) {
      // The result still shows it; the next check marks it again.
    }
  }
  // The reload comes after the loop and before the results are shown, so the table behind the
  // result window already has the new marks. It is skipped when nothing was marked, which also
  // keeps the selection.
  if (marked) _on_month_select();
  deps_.show_verify(this, results);
}

// Finding the folder and opening it can fail separately: the first throws, the second returns
// false. The second message ends with the path so the user can still go there by hand.
void FaturalarDialog::_open_folder() {
  QString folder;
  try {
    folder = qs(store_.trail_root().string());
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("Klasör"), qs(e.what()));
    return;
  }
  if (!deps_.open_folder(folder))
    prompter_.error(this, QStringLiteral("Klasör"),
                    QStringLiteral("Klasör açılamadı: bu bilgisayarda klasörleri açacak bir dosya yöneticisi "
                                   "bulunamadı.\nİz klasörü: ") +
                        folder);
}

// Runs from reading to writing in fixed steps: prefix, scan, preview, admin password, update.
// Leaving at any step before the last changes nothing in the ERP. The rows shown in the preview
// are the same ones handed to the update, with no second scan in between.
void FaturalarDialog::_repair_stokhr() {
  const auto prefix = ask_prefix(QStringLiteral("STOKHR miktar düzelt"),
                                 QStringLiteral("Yalnız bu önekle başlayan faturalar taranır.\n"
                                                "STOKHR çıkışı fatura satırından küçükse (eski sabit 1) düzeltilir."),
                                 QStringLiteral("GR"));
  if (!prefix) return;
  std::unique_ptr<db::ErpClient> client = erp_client_or_box();
  if (!client) return;
  std::vector<invoice::StokhrMismatch> rows;
  try {
    rows = invoice::find_stokhr_qty_mismatches(*client, *prefix);
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("Tarama"), QStringLiteral("Sorgu hatası: ") + qs(e.what()));
    return;
  }
  if (rows.empty()) {
    prompter_.info(this, QStringLiteral("STOKHR düzelt"),
                   QStringLiteral("'%1%' altında eksik stok çıkışı yok.\nFATURAHR miktarı zaten STOKHR.KPB_CMIK ile aynı.")
                       .arg(qs(*prefix)));
    return;
  }
  if (!deps_.confirm_repair(this, qs(*prefix), rows)) return;
  // Asked only once there are rows to fix and the preview was accepted, directly before the write.
  if (!ask_admin_password(this, prompter_, cfg_, QStringLiteral("STOKHR düzelt"))) return;
  int64_t updated = 0;
  try {
    updated = invoice::apply_stokhr_qty_fixes(*client, rows);
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("Güncelleme"), QStringLiteral("Yazılamadı: ") + qs(e.what()));
    return;
  }
  // Shows updated against found rows, such as 3/5, so an update that reached fewer rows than the
  // scan listed is visible.
  prompter_.info(this, QStringLiteral("STOKHR düzelt"),
                 QStringLiteral("Güncellenen satır: %1/%2\nMIKTARI / MIKTAR_2 / KPB_CMIK / KPB_CMIK_M = fatura satır "
                                "miktarı.")
                     .arg(updated)
                     .arg(rows.size()));
}

}  // namespace qorvel::ui
