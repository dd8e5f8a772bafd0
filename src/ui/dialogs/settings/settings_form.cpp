/*
 * Maps the settings file to the form record and back, driven by one table of text fields that
 * loading and saving both walk. Loading turns the parsed sections back into JSON so that every
 * text is found by section and key, first there and then in the raw file. Saving builds three JSON
 * objects through the same table, adds the values that have no text field and puts the keys in
 * order. The save checks and the payload_ functions start from settings_payload too, so they work
 * on the values a save would write. Where both source flags are set, Firebird wins.
 */
#include "ui/dialogs/settings/settings_form.h"

#include <charconv>

#include "db/bekleme_filter.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

using config::Json;

// How a field's text is written into the file.
enum class Saved {
  // Trimmed by saved_value unless the field is secret; an empty text is written as an empty
  // string.
  as_entered,
  or_default,        // empty → the default text
  whole_or_default,  // a whole number, else the default number
  whole_or_null,     // a whole number, else null
  or_database,       // empty → the "Veritabanı" value
};

// shown_default is also what saved_value writes for or_default and whole_or_default, so a row of
// the latter kind needs a default that whole_number accepts.
struct TextField {
  std::string SettingsForm::*member;
  std::vector<const char*> sections;  // read from the first that has it; written into all
  const char* key;
  const char* shown_default;  // shown when the file has no value
  Saved saved = Saved::as_entered;
  bool secret = false;  // a password: parsed value only, never trimmed
};

// One row per text field of the window. An empty Firebird host is kept: it
// opens the file directly, without a server.
const std::vector<TextField>& text_fields() {
  // Built on the first call and then shared; one row here makes a field both load and save.
  static const std::vector<TextField> fields{
      {&SettingsForm::fb_host, {"firebird"}, "host", "localhost"},
      {&SettingsForm::fb_port, {"firebird"}, "port", "3050", Saved::whole_or_default},
      {&SettingsForm::fb_database, {"firebird"}, "database", ""},
      {&SettingsForm::fb_user, {"firebird"}, "user", "SYSDBA", Saved::or_default},
      {&SettingsForm::fb_password, {"firebird"}, "password", "", Saved::as_entered, true},
      {&SettingsForm::sql_server, {"sql"}, "server", ""},
      {&SettingsForm::sql_database, {"sql"}, "database", ""},
      {&SettingsForm::sql_user, {"sql"}, "user", ""},
      {&SettingsForm::sql_password, {"sql"}, "password", "", Saved::as_entered, true},
      {&SettingsForm::wolvox_db_2023, {"sql"}, "wolvox_db_2023", "", Saved::or_database},
      {&SettingsForm::wolvox_db_2021, {"sql"}, "wolvox_db_2021", "", Saved::or_database},
      {&SettingsForm::bekleme_table, {"sql"}, "bekleme_table", "BEKLEME_LISTESI", Saved::or_default},
      {&SettingsForm::sube_kodu, {"sql", "firebird"}, "sube_kodu", ""},
      {&SettingsForm::kaydeden_filter, {"sql", "firebird"}, "kaydeden_filter", ""},
      {&SettingsForm::evrak_no_trg, {"invoice"}, "evrak_no_trg", ""},
      {&SettingsForm::evrak_no_man, {"invoice"}, "evrak_no_man", ""},
      {&SettingsForm::kaydeden, {"invoice"}, "kaydeden", "sa", Saved::or_default},
      {&SettingsForm::kasa_adi, {"invoice"}, "kasa_adi", ""},
      {&SettingsForm::kasa_adi_trg, {"invoice"}, "kasa_adi_trg", ""},
      {&SettingsForm::kasa_adi_man, {"invoice"}, "kasa_adi_man", ""},
      {&SettingsForm::depo_adi, {"invoice"}, "depo_adi", ""},
      {&SettingsForm::source_app, {"invoice"}, "source_app", "whizlisatis8", Saved::or_default},
      {&SettingsForm::carihr_borc, {"invoice"}, "carihr_borc_islem_turu", "9", Saved::whole_or_default},
      {&SettingsForm::carihr_tahsilat, {"invoice"}, "carihr_tahsilat_islem_turu", "3",
       Saved::whole_or_default},
      {&SettingsForm::blsayackodu, {"invoice"}, "blsayackodu", "22", Saved::whole_or_null},
      {&SettingsForm::driver, {"sql"}, "driver", ""},
  };
  return fields;
}

// A scalar as the form shows it; absent for null, booleans, lists and objects.
std::optional<std::string> scalar_text(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  // A port stored as the number 3050 and one stored as the string "3050" look the same in the
  // form.
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return v.dump();
  return std::nullopt;
}

// Accepts null and non-objects so that lookups can be chained: a missing section gives null here,
// and so does any key asked of it. The result points into `obj` and lives no longer than it.
const Json* member_of(const Json* obj, const char* key) {
  if (!obj || !obj->is_object()) return nullptr;
  auto it = obj->find(key);
  return it == obj->end() ? nullptr : &*it;
}

// The file's sections twice: as parsed (defaults filled in) and as written.
struct LoadedSections {
  // Empty when the file has no such section; parsed() then gives null and the lookup moves on.
  std::optional<Json> parsed_fb, parsed_sql, parsed_inv;
  // Points into the DbSettingsFile being loaded, so this struct must not outlive it. Null when
  // there is no usable raw object.
  const Json* raw = nullptr;

  const Json* parsed(const std::string& name) const {
    const auto& s = name == "firebird" ? parsed_fb : name == "sql" ? parsed_sql : parsed_inv;
    return s ? &*s : nullptr;
  }
  const Json* raw_section(const char* name) const { return member_of(raw, name); }
};

// Makes two passes with different rules: blank parsed values are skipped, but a blank raw value is
// accepted. With a blank parsed host and "" in the raw file the field therefore shows empty;
// "localhost" appears only when the raw file gives no scalar either.
std::string loaded_text(const TextField& f, const LoadedSections& file, bool firebird_first) {
  std::vector<const char*> order = f.sections;
  // Fields kept in two sections are listed SQL first, so the swap makes the active Firebird
  // source's value win; fields with one section are untouched.
  if (firebird_first && order.size() == 2) std::swap(order[0], order[1]);
  for (const char* sec : order) {
    const Json* v = member_of(file.parsed(sec), f.key);
    if (!v) continue;
    // A blank value does not end the search: with "" in the first section and "3" in the second,
    // "3" is returned. The text itself is returned untrimmed.
    if (auto t = scalar_text(*v); t && !util::trim(*t).empty()) return *t;
  }
  // Must stay ahead of the raw pass, which would otherwise put the file's unparsed password text
  // into the form.
  if (f.secret) return {};
  for (const char* sec : order) {
    const Json* v = member_of(file.raw_section(sec), f.key);
    if (!v) continue;
    // Null, booleans, lists and objects give no text, so the next section is tried.
    if (auto t = scalar_text(*v)) return *t;
  }
  return f.shown_default;
}

// The file's own "enabled" text, when it is one that the flag rule did not
// recognise but plainly does not mean "off".
bool raw_enabled_text(const LoadedSections& file, const char* section) {
  const Json* v = member_of(file.raw_section(section), "enabled");
  // Only strings are judged here; for booleans and numbers the parsed flag alone decides.
  if (!v || !v->is_string()) return false;
  const std::string t = util::to_lower(util::trim(v->get<std::string>()));
  // The Turkish words are listed with both dotted and dotless i. Any text outside the list counts
  // as on, for example "evet".
  for (const char* off : {"", "0", "false", "no", "off", "hayır", "hayir", "kapalı", "kapali", "yok"})
    if (t == off) return false;
  return true;
}

// Takes the whole form because an or_database field may need the SQL database name as well as its
// own text.
Json saved_value(const TextField& f, const SettingsForm& form) {
  const std::string& entered = form.*(f.member);
  const std::string value = f.secret ? entered : util::trim(entered);
  switch (f.saved) {
    case Saved::as_entered:
      return value;
    case Saved::or_default:
      return value.empty() ? std::string(f.shown_default) : value;
    case Saved::whole_or_default:
      // For the port, "abc" saves 3050. The argument of value_or is evaluated even when the text
      // is a number, so the default must parse on every save.
      return whole_number(value).value_or(*whole_number(f.shown_default));
    case Saved::whole_or_null:
      if (auto n = whole_number(value)) return *n;
      // Becomes a JSON null: "22" saves 22, while an empty text or "x" saves null.
      return nullptr;
    case Saved::or_database:
      return value.empty() ? util::trim(form.sql_database) : value;
  }
  return value;
}

// The keys of `obj` in the order of `model`'s keys, others after them.
Json ordered_like(const Json& obj, const Json& model) {
  // `model` supplies only the order; its values are not copied, and a key that only it has stays
  // out of the result.
  Json out = Json::object();
  for (const auto& [key, unused] : model.items())
    if (obj.contains(key)) out[key] = obj.at(key);
  for (const auto& [key, value] : obj.items())
    if (!out.contains(key)) out[key] = value;
  return out;
}

}  // namespace

std::optional<int> whole_number(const std::string& text) {
  const std::string t = util::trim(text);
  const char* first = t.data();
  const char* last = t.data() + t.size();
  // std::from_chars accepts a minus sign but not a plus, so a plus is stepped over first.
  if (first != last && *first == '+') ++first;
  int value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  // The whole text must be consumed: "30x" stops early and is rejected, as are an empty text, a
  // lone "+" and "99999999999", which does not fit an int.
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

SettingsForm load_settings_form(const config::DbSettingsFile& dbf) {
  LoadedSections file;
  if (dbf.firebird) file.parsed_fb = config::to_json(*dbf.firebird);
  if (dbf.sql) file.parsed_sql = config::to_json(*dbf.sql);
  if (dbf.invoice) file.parsed_inv = config::to_json(*dbf.invoice);
  // A raw object with an "error" key is ignored, so the texts then come from the parsed sections
  // or the defaults.
  if (dbf.raw && dbf.raw->is_object() && !dbf.raw->contains("error")) file.raw = &*dbf.raw;

  SettingsForm form;
  const bool firebird_first = dbf.bekleme_source() == "firebird";
  for (const TextField& f : text_fields()) form.*(f.member) = loaded_text(f, file, firebird_first);
  // The raw text can only switch a source on, never override a parsed flag that is already set.
  form.sql_on = dbf.sql_enabled || raw_enabled_text(file, "sql");
  form.fb_on = dbf.firebird_enabled || raw_enabled_text(file, "firebird");
  if (form.sql_on && form.fb_on) form.sql_on = false;
  form.filter_mode = db::active_filter_mode(dbf);
  form.invoice_on = dbf.invoice_enabled;
  // Without an invoice section the three flags below take the InvoiceDefaults values, not the
  // initialisers of SettingsForm.
  const config::InvoiceDefaults inv = dbf.invoice.value_or(config::InvoiceDefaults{});
  form.kapali_fatura = inv.kapali_fatura;
  form.stok_kontrol = inv.stok_kontrol;
  form.fatura_kesildi = inv.fatura_kesildi;
  return form;
}

void apply_source_click(SettingsForm& form, bool sql, bool checked) {
  bool& clicked = sql ? form.sql_on : form.fb_on;
  bool& other = sql ? form.fb_on : form.sql_on;
  if (checked) {
    clicked = true;
    other = false;
  } else if (!other) {
    clicked = true;  // the only checked box cannot be cleared
  } else {
    // The other box is still checked, so a source stays selected.
    clicked = false;
  }
}

std::string form_source(const SettingsForm& form) {
  if (form.fb_on) return "firebird";
  if (form.sql_on) return "sql";
  return {};
}

config::DbSettingsSave settings_payload(const SettingsForm& form) {
  Json fb = Json::object(), sql = Json::object(), inv = Json::object();
  auto section = [&](const std::string& name) -> Json& {
    return name == "firebird" ? fb : name == "sql" ? sql : inv;
  };
  // A field with two sections is written into both, so after a save the SQL and Firebird sections
  // agree on it.
  for (const TextField& f : text_fields())
    for (const char* sec : f.sections) section(sec)[f.key] = saved_value(f, form);
  // These two have no Firebird field in the form and are always written as constants; the form's
  // own bekleme_table goes only to the SQL section.
  fb["charset"] = "UTF8";
  fb["bekleme_table"] = "BEKLEME_LISTESI";
  inv["kapali_fatura"] = form.kapali_fatura;
  inv["stok_kontrol"] = form.stok_kontrol;
  inv["fatura_kesildi"] = form.fatura_kesildi;

  config::DbSettingsSave args;
  args.firebird_enabled = form.fb_on;
  args.sql_enabled = form.sql_on && !form.fb_on;
  // With neither box checked the source is still written as "sql", although both enabled flags are
  // false.
  args.bekleme_source = form.fb_on ? "firebird" : "sql";
  args.bekleme_filter_mode = form.filter_mode == "kaydeden" ? "kaydeden" : "sube";
  args.invoice_enabled = form.invoice_on;
  // The default-constructed settings serve only as a key order for the section.
  args.firebird = ordered_like(fb, config::to_json(config::FirebirdSettings{}));
  args.sql = ordered_like(sql, config::to_json(config::SqlSettings{}));
  args.invoice = ordered_like(inv, config::to_json(config::InvoiceDefaults{}));
  return args;
}

// Goes through the full payload, so the client gets the save rules too: a port of "abc" arrives as
// 3050. The dereference relies on settings_payload filling every section.
config::FirebirdSettings payload_firebird(const SettingsForm& form) {
  return config::firebird_from_json(*settings_payload(form).firebird);
}

// Blank Wolvox database names have already been replaced by the main database name here.
config::SqlSettings payload_sql(const SettingsForm& form) {
  return config::sql_from_json(*settings_payload(form).sql);
}

std::optional<FormProblem> check_settings_form(const SettingsForm& form) {
  const std::string title = "Eksik";
  // The flags are taken from the payload, not the boxes, so with both boxes set only the Firebird
  // check applies; with neither set, no check can fail.
  const config::DbSettingsSave args = settings_payload(form);
  if (args.sql_enabled && util::trim(form.sql_server).empty())
    return FormProblem{title, "SQL sunucu adresi boş olamaz."};
  if (args.sql_enabled && util::trim(form.sql_database).empty())
    return FormProblem{title, "SQL veritabanı adı boş olamaz."};
  if (args.firebird_enabled && util::trim(form.fb_database).empty())
    return FormProblem{title, "Firebird açıkken database dosyası boş olamaz.\n«📂 Seç» ile .fdb seçin."};
  return std::nullopt;
}

}  // namespace qorvel::ui
