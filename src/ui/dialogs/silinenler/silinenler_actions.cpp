// The commands of the deleted-records window: restore, permanent delete,
// month delete and the password change.
#include <exception>

#include "db/archive_restore.h"
#include "invoice/record_invoices.h"
#include "invoice/trail_undo.h"
#include "ui/dialogs/password/admin_password.h"
#include "ui/dialogs/silinenler/silinenler_dialog.h"
#include "ui/prompt/prompter.h"

namespace qorvel::ui {

namespace {

// Closes both delete questions, so deleting records and deleting a month end on the same warning.
const QString kIrreversible = QStringLiteral("Bu işlem geri alınamaz. Devam?");

// A throw from either branch is left to the caller; _restore_selected turns it into the connection
// error message.
std::unique_ptr<db::BeklemeClient> open_client(const SilinenlerDeps& deps,
                                               const config::AppConfig& cfg,
                                               const config::DbSettingsFile& dbf) {
  return deps.bekleme_client ? deps.bekleme_client(cfg, dbf) : db::create_bekleme_client(cfg, dbf);
}

}  // namespace

// Restoring passes four gates in order: a selection, the user's yes, an opened pending-list client
// and the invoice check. Each one returns early, so restore_archived runs only after all four and
// a refusal leaves the archive as it was.
void SilinenlerDialog::_restore_selected() {
  const auto chosen = selected_records();
  if (chosen.empty()) {
    prompter_.warning(this, QStringLiteral("Seçim"), QStringLiteral("Geri yüklenecek kayıt seçin."));
    return;
  }
  if (!prompter_.ask_yes_no(this, QStringLiteral("Geri yükle"),
                            QStringLiteral("%1 kayıt BEKLEME_LISTESI'ne geri yüklensin mi?")
                                .arg(chosen.size())))
    return;
  // Declared outside the try because the client has to live on until restore_archived uses it
  // below; the try covers only the opening.
  std::unique_ptr<db::BeklemeClient> client;
  try {
    client = open_client(deps_, cfg_, dbf_);
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("Bağlantı"),
                    QStringLiteral("DB bağlantısı kurulamadı: ") + QString::fromUtf8(e.what()));
    return;
  }
  // An absent result means the user declined, and the restore stops. An empty map is a normal
  // answer and lets it go on.
  const auto invoiced = invoiced_to_restore(chosen);
  if (!invoiced) return;
  const db::RestoreReport report = db::restore_archived(*client, archive_, chosen, *invoiced);
  prompter_.info(this, QStringLiteral("Geri yükleme"),
                 QString::fromStdString(db::restore_message(report)));
  // Rebuilds the month list and reloads the records, since the archive may have changed. The
  // callback is tested first because calling an empty std::function throws.
  _refresh_months();
  if (on_change_) on_change_();
}

// Collects the keys of the chosen records, asks the ERP which of them sit on live invoices, and
// puts any hits to the user. The user is asked only when the check fails or finds something.
std::optional<std::map<int64_t, std::string>> SilinenlerDialog::invoiced_to_restore(
    const std::vector<archive::ArchivedRecord>& chosen) {
  std::map<int64_t, std::string> invoiced;
  try {
    auto erp = deps_.erp_client ? deps_.erp_client(cfg_, dbf_) : invoice::undo_erp_client(cfg_, dbf_).client;
    // Without an ERP client there is nothing to ask, so the restore goes on with an empty map and
    // no extra question.
    if (!erp) return invoiced;
    std::vector<int64_t> keys;
    // Uses the same key the list shows in its BLKODU column, so the numbers in the question below
    // match the rows the user picked.
    for (const auto& r : chosen) keys.push_back(db::listed_key(r));
    auto con = erp->connect();
    invoiced = invoice::sales_on_live_invoices(*erp, *con, keys);
    con->close();
  } catch (const std::exception& e) {
    // A failed check doesn't block the restore; the user decides. If connecting or the query
    // threw, agreeing returns an empty map, so no sale is marked as invoiced.
    const QString ask = QStringLiteral("Fatura kontrolü yapılamadı: %1\n\nYine de geri yüklensin mi?")
                            .arg(QString::fromUtf8(e.what()));
    if (!prompter_.ask_yes_no(this, QStringLiteral("Geri yükle"), ask)) return std::nullopt;
    return invoiced;
  }
  if (invoiced.empty()) return invoiced;
  QStringList lines;
  for (const auto& [key, no] : invoiced) {
    // Keeps the question readable: with 25 invoiced sales it names the ten lowest keys, while the
    // returned map still holds all 25.
    if (lines.size() == 10) break;
    lines << QString::fromStdString("BLKODU " + std::to_string(key) + ": satış " + no +
                                    " faturasında; geri yüklenirse tekrar aktarılmaz");
  }
  if (!prompter_.ask_yes_no(this, QStringLiteral("Geri yükle"),
                            lines.join('\n') + QStringLiteral("\n\nYine de geri yüklensin mi?")))
    return std::nullopt;
  return invoiced;
}

void SilinenlerDialog::_delete_selected() {
  const auto chosen = selected_records();
  if (chosen.empty()) {
    prompter_.warning(this, QStringLiteral("Seçim"), QStringLiteral("Silinecek kayıt seçin."));
    return;
  }
  // The password comes before the confirmation, and nothing is removed until both have passed.
  if (!ask_admin_password(this, prompter_, cfg_)) return;
  if (!prompter_.ask_yes_no(this, QStringLiteral("Kalıcı sil"),
                            QStringLiteral("%1 kayıt diskten kalıcı olarak silinecek.\n")
                                    .arg(chosen.size()) + kIrreversible))
    return;
  QStringList failures;
  // Each file has its own try, so one that can't be removed doesn't stop the rest; the first five
  // messages are shown afterwards.
  for (const auto& record : chosen) {
    try {
      archive_.delete_file(record.path);
    } catch (const std::exception& e) {
      failures << QString::fromUtf8(e.what());
    }
  }
  // A write-protected legacy folder keeps its files; say so instead of failing quietly.
  if (!failures.isEmpty())
    prompter_.error(this, QStringLiteral("Kalıcı sil"), failures.mid(0, 5).join(QStringLiteral("\n")));
  // Reloads the selected month even after failures, so the list shows what is really left on disk.
  // The month selection stays where it was.
  _on_month_select();
}

void SilinenlerDialog::_delete_month() {
  // Needs one concrete month: "Tümü" and an empty selection both give no value, so this command
  // can't wipe the whole archive at once.
  const std::optional<std::string> month = selected_month();
  if (!month) {
    prompter_.warning(this, QStringLiteral("Ay seçimi"),
                      QStringLiteral("Sol listeden bir ay seçin (Tümü değil)."));
    return;
  }
  if (!ask_admin_password(this, prompter_, cfg_)) return;
  const QString name = QString::fromStdString(*month);
  if (!prompter_.ask_yes_no(this, QStringLiteral("Ayı sil"),
                            name + QStringLiteral(" ayındaki tüm silinmiş kayıtlar diskten silinecek.\n") +
                                kIrreversible))
    return;
  const int removed = archive_.delete_month(*month);
  prompter_.info(this, QStringLiteral("Ay silindi"), QStringLiteral("%1 dosya silindi.").arg(removed));
  // The month list itself is rebuilt here, because the deleted month may no longer belong in it.
  _refresh_months();
}

// Works with the same cfg_ that the delete commands hand to the password question.
void SilinenlerDialog::_change_password() { change_admin_password(this, prompter_, cfg_, deps_.env); }

}  // namespace qorvel::ui
