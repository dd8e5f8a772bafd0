// "Database (.fdb)" → "📂 Seç": an example folder, a file anywhere (a network
// path too), or a folder searched for the store's database.
#include <QDir>
#include <QString>

#include "ui/dialogs/settings/fdb_search.h"
#include "ui/dialogs/settings/settings_dialog.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/busy_cursor.h"

namespace qorvel::ui {

namespace {

// Display and form text use the platform's separators: on Windows "C:/data" is shown and stored as
// "C:\data".
QString native(const fs::path& p) { return QDir::toNativeSeparators(QString::fromStdString(p.string())); }

// Linux file names are case-sensitive: both spellings of the extension.
const std::vector<FileFilter>& fdb_filters() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<FileFilter> filters{{QStringLiteral("Firebird veritabanı"), QStringLiteral("*.fdb *.FDB")},
                                               {QStringLiteral("Tüm dosyalar"), QStringLiteral("*")}};
  return filters;
}

}  // namespace

void SettingsDialog::choose_fdb() {
  // The row taken decides the action, so the entries must keep this order: existing examples
  // first, then the file picker, then the folder search. With two examples, rows 0 and 1 are
  // examples, row 2 picks a file and row 3 searches a folder.
  const std::vector<fs::path> examples = existing_folders(deps_.example_dirs);
  std::vector<std::string> entries;
  for (const fs::path& e : examples) entries.push_back(native(e).toStdString());
  entries.push_back("Ağ / başka konumdan .fdb seç…");
  entries.push_back("Klasör seç (içinde WOLVOX.FDB ara)…");
  const std::optional<int> choice = pick(QStringLiteral("Firebird dizin / dosya"), entries);
  if (!choice) return;

  const size_t i = static_cast<size_t>(*choice);
  // Taken from the field as it stands in the form, saved or not. The example branch ignores it and
  // opens in the example folder itself.
  const QString start = native(initial_fdb_folder(widgets_.read().fb_database, deps_.example_dirs, deps_.home));
  std::optional<QString> chosen;
  if (i < examples.size()) {
    chosen = deps_.prompter->open_file(this, QStringLiteral("Firebird dosyası — ") + native(examples[i]),
                                       native(examples[i]), fdb_filters());
  } else if (i == examples.size()) {
    chosen = deps_.prompter->open_file(this, QStringLiteral("Firebird veritabanı (.fdb) — ağ yolu da seçilebilir"),
                                       start, fdb_filters());
  } else {
    const std::optional<QString> folder =
        deps_.prompter->pick_folder(this, QStringLiteral("Firebird klasörü (ağ paylaşımı olabilir)"), start);
    if (!folder) return;
    std::optional<fs::path> found;
    {
      // The inner block ends the wait cursor before the box about an empty search can open.
      BusyCursor busy;
      found = find_fdb_in_folder(folder->toStdString());
    }
    if (!found) {
      deps_.prompter->info(this, QStringLiteral("Firebird"),
                           QStringLiteral("Klasörde .fdb bulunamadı:\n%1\n\n"
                                          "Yolu elle yazabilir veya ağdan dosya seçebilirsiniz.")
                               .arg(native(folder->toStdString())));
      return;
    }
    chosen = QString::fromStdString(found->string());
  }
  // A cancelled file picker leaves `chosen` absent and the field as it was. A path taken only
  // changes the form; the settings file waits for a save.
  if (chosen) set_field(&SettingsForm::fb_database, native(chosen->toStdString()).toStdString());
}

}  // namespace qorvel::ui
