// The settings window's find buttons: each asks a live database (or the local
// machine) under the wait cursor, reports a failure or an empty answer in a box
// titled after the button, and otherwise fills its field from a list.
#include <QLineEdit>
#include <QStringList>

#include "ui/dialogs/settings/settings_dialog.h"
#include "ui/dialogs/settings/settings_lookups.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/busy_cursor.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A lookup's answer, or the failure that replaced it.
struct Lookup {
  std::vector<std::string> names;
  std::optional<std::string> error;
  std::string kind;  // of the failure
};

// Turns an exception into data, so that each caller decides how to word the failure. Exceptions
// not derived from std::exception pass through.
template <class F>
Lookup run_lookup(F&& ask) {
  // Destroyed when the function returns, so the normal cursor is back before the caller shows a
  // box or a list.
  BusyCursor busy;
  try {
    return {ask(), std::nullopt, {}};
  } catch (const std::exception& e) {
    // The message is copied because `e` ends with the handler.
    return {{}, std::string(e.what()), error_kind(e)};
  }
}

}  // namespace

// The texts of a cash-box or warehouse lookup.
struct SettingsDialog::NameLookup {
  // A plain function pointer: a lambda given here must not capture anything.
  std::vector<std::string> (*list)(db::ErpClient&);
  const char* box_title;
  const char* error_text;
  const char* none_text;
  const char* pick_title;
  const char* first_entry;
};

std::optional<int> SettingsDialog::pick(const QString& title, const std::vector<std::string>& entries,
                                         const std::string& current) {
  QStringList list;
  for (const auto& e : entries) list << qs(e);
  // An empty list and a cancelled one look the same to the caller. Otherwise the result is a row
  // of `entries`, whose order the list keeps.
  if (list.isEmpty()) return std::nullopt;
  return deps_.pick(this, title, list, start_row(entries, current));
}

// `first` (which clears the field), the current value when not listed, the names.
void SettingsDialog::pick_into(TextMember field, const QString& title, const char* first,
                               const std::vector<std::string>& names) {
  // Read from the widgets at this moment, so a value typed but not saved is also offered and
  // preselected.
  const std::string current = widgets_.read().*field;
  const std::vector<std::string> entries = choices_with_current(first, names, current);
  const std::optional<int> i = pick(title, entries, current);
  if (!i) return;
  // Row 0 stores an empty string and not its label. With names A and B and an unlisted current
  // value C, the rows are `first`, C, A, B; taking row 1 keeps C.
  set_field(field, *i == 0 ? std::string() : entries[static_cast<size_t>(*i)]);
}

void SettingsDialog::find(Finder finder, TextMember field) {
  // `field` matters only to the cash-box and warehouse lookups; the other finders write to fields
  // of their own choice.
  switch (finder) {
    case Finder::fdb: choose_fdb(); break;
    case Finder::server: find_servers(); break;
    case Finder::database: find_databases(); break;
    case Finder::sube: find_sube(); break;
    case Finder::kaydeden: find_kaydeden(); break;
    case Finder::kasa:
      // The braces fill NameLookup in member order. All its texts have the same type, so members
      // swapped in the struct would still compile and show the wrong text.
      find_erp_names(field, {[](db::ErpClient& c) { return c.list_kasa_adlari(); }, "Kasa bul",
                             "Kasa listesi alınamadı:", "KASA tablosunda aktif kasa bulunamadı.\nElle yazabilirsiniz.",
                             "Kasa adı (Wolvox KASA)", kNoKasa});
      break;
    case Finder::depo:
      find_erp_names(field, {[](db::ErpClient& c) { return c.list_depo_adlari(); }, "Depo bul",
                             "Depo listesi alınamadı:",
                             "DEPO / STOKHR içinde depo adı bulunamadı.\nElle yazabilirsiniz (ör. MERKEZ).",
                             "Depo adı (Wolvox DEPO)", kNoDepo});
      break;
    case Finder::none: break;
  }
}

void SettingsDialog::find_servers() {
  // `found.error` is not consulted: a failed discovery leaves `names` empty and ends like a search
  // without results, unless `server_choices` still has something to offer.
  const Lookup found = run_lookup(deps_.discover_servers);
  const std::vector<std::string> servers = server_choices(found.names, widgets_.read().sql_server);
  if (servers.empty()) {
    deps_.prompter->info(this, QStringLiteral("SQL bul"),
                         QStringLiteral("Yerel SQL Server örneği bulunamadı.\n"
                                        "Sunucu adresini elle yazın (ör. 127.0.0.1,1433)."));
    return;
  }
  if (auto i = pick(QStringLiteral("Bulunan SQL sunucuları"), servers, widgets_.read().sql_server))
    set_field(&SettingsForm::sql_server, servers[static_cast<size_t>(*i)]);
}

void SettingsDialog::find_databases() {
  const SettingsForm form = widgets_.read();
  // Server and user are checked before anything connects, so a missing entry gets its own message
  // instead of a login error.
  if (util::trim(form.sql_server).empty()) {
    deps_.prompter->warning(this, QStringLiteral("Sunucu gerekli"),
                            QStringLiteral("Önce sunucu adresini girin veya «Bul» ile seçin."));
    return;
  }
  if (util::trim(form.sql_user).empty()) {
    deps_.prompter->warning(this, QStringLiteral("Kullanıcı gerekli"),
                            QStringLiteral("Veritabanlarını listelemek için kullanıcı/parola girin."));
    return;
  }
  config::SqlSettings login = payload_sql(form);
  // The form's database may be blank or misspelled, which would make the login fail before
  // anything is listed; "master" exists on every SQL Server. Only this copy of the login is
  // changed.
  login.database = "master";
  const Lookup found = run_lookup([&] { return deps_.list_databases(login); });
  if (found.error) {
    deps_.prompter->error(this, QStringLiteral("Veritabanı bul"),
                          QStringLiteral("Bağlanılamadı / listelenemedi:\n") + qs(*found.error));
    return;
  }
  if (found.names.empty()) {
    deps_.prompter->info(this, QStringLiteral("Veritabanı bul"), QStringLiteral("Kullanıcı veritabanı bulunamadı."));
    return;
  }
  // The row returned by `pick` refers to this reordered list and not to `found.names`.
  const std::vector<std::string> names = wolvox_first(found.names);
  const std::optional<int> i = pick(QStringLiteral("Bulunan veritabanları"), names, form.sql_database);
  if (!i) return;
  const std::string& chosen = names[static_cast<size_t>(*i)];
  set_field(&SettingsForm::sql_database, chosen);
  // Only blank fields follow the choice. With the 2023 field empty and the 2021 field holding "A",
  // choosing "B" sets 2023 to "B" and leaves 2021 at "A". `form` is the snapshot from before the
  // lookup.
  for (TextMember wolvox : {&SettingsForm::wolvox_db_2023, &SettingsForm::wolvox_db_2021})
    if (util::trim(form.*wolvox).empty()) set_field(wolvox, chosen);
}

void SettingsDialog::find_sube() {
  const SettingsForm form = widgets_.read();
  // The client is created inside the lookup, so an exception while building it is reported like
  // one from the query.
  const Lookup found = run_lookup([&] { return form_bekleme_client(form)->list_sube_kodlari(); });
  if (found.error) {
    deps_.prompter->error(this, QStringLiteral("Şube bul"),
                          QStringLiteral("Listelenemedi (%1):\n%2").arg(qs(found.kind), qs(*found.error)));
    return;
  }
  // Taken from the same snapshot as the client, so the texts below name the source that the form
  // had when it was asked. An empty source is shown as "DB".
  const std::string source = form_source(form);
  if (found.names.empty()) {
    deps_.prompter->info(this, QStringLiteral("Şube bul"),
                         qs(source.empty() ? "DB" : source) +
                             QStringLiteral(" BEKLEME_LISTESI'nde dolu SUBE_KODU yok.\n"
                                            "Şube kodunu elle yazabilirsiniz (ör. TRG, MANISA)."));
    return;
  }
  // Reached only with at least one name. Taking the `kAllBranches` entry empties the field.
  pick_into(&SettingsForm::sube_kodu,
            source == "firebird" ? QStringLiteral("Şube kodları (Firebird)") : QStringLiteral("Şube kodları (SQL)"),
            kAllBranches, found.names);
}

void SettingsDialog::find_kaydeden() {
  const SettingsForm form = widgets_.read();
  // The mode is checked first, so no connection is opened for a list that the current mode does
  // not use.
  if (form.filter_mode != "kaydeden") {
    deps_.prompter->info(this, QStringLiteral("Kaydeden bul"),
                         QStringLiteral("Kaydeden listesi yalnız «Kaydeden bazlı» modda kullanılır.\n"
                                        "Önce «Bekleme filtresi modu»nu Kaydeden bazlı yapın."));
    return;
  }
  // An empty answer does not stop here, unlike in the other database finders: the filter window
  // opens even without names and gets the current filter text.
  const Lookup found = run_lookup([&] { return form_bekleme_client(form)->list_kaydeden(); });
  if (found.error) {
    deps_.prompter->error(this, QStringLiteral("Kaydeden bul"), qs(*found.error));
    return;
  }
  const std::optional<std::string> answer = deps_.ask_kaydeden(this, found.names, form.kaydeden_filter);
  // A cancelled window and a blank answer both keep the present filter, so this button cannot
  // clear the field.
  if (answer && !util::trim(*answer).empty()) set_field(&SettingsForm::kaydeden_filter, *answer);
}

// The common path of the cash-box and warehouse buttons; they differ only in the query and the
// texts in `lookup`, and in the field that is filled.
void SettingsDialog::find_erp_names(TextMember field, const NameLookup& lookup) {
  const SettingsForm form = widgets_.read();
  const Lookup found = run_lookup([&] {
    // The client is held in a local variable so that it lives through the query that uses it by
    // reference.
    auto client = form_erp_client(form);
    return lookup.list(*client);
  });
  const QString title = QString::fromUtf8(lookup.box_title);
  if (found.error) {
    deps_.prompter->error(this, title, QString::fromUtf8(lookup.error_text) + "\n" + qs(*found.error));
    return;
  }
  if (found.names.empty()) {
    deps_.prompter->info(this, title, QString::fromUtf8(lookup.none_text));
    return;
  }
  pick_into(field, QString::fromUtf8(lookup.pick_title), lookup.first_entry, found.names);
}

}  // namespace qorvel::ui
