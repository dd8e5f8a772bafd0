/*
 * Converts the settings records to and from JSON through one field table per record. A table pairs
 * each JSON key with a member pointer, and two templates walk it, choosing the conversion by the
 * member's type. A field left out of its table is neither read nor written. Reading starts from a
 * default-built record and overwrites only what can be converted. The administrator password is
 * kept and compared as a hash.
 */
#include "config/app_config.h"

#include <charconv>
#include <limits>
#include <variant>
#include <vector>

#include "config/fernet.h"
#include "util/numbers.h"
#include "util/text.h"

#ifndef QORVEL_DEFAULT_ADMIN_PASSWORD
#error "QORVEL_DEFAULT_ADMIN_PASSWORD must come from the build settings"
#endif

namespace qorvel::config {

namespace {

// One field of a section: its JSON key and where it lives in the record.
template <class S>
struct Field {
  const char* key;
  // These alternatives are the field types both visitors must handle. A further type would fall
  // into their last branch, so extend them together.
  std::variant<std::string S::*, int S::*, bool S::*, std::optional<int> S::*> member;
};

// Declared without a body: each record supplies its own specialisation, and one without a table
// fails the build instead of being read as empty.
template <class S>
const std::vector<Field<S>>& fields();

template <>
const std::vector<Field<FirebirdSettings>>& fields() {
  using S = FirebirdSettings;
  // Built once, at the first call, so handing out a reference is fine.
  static const std::vector<Field<S>> f = {
      {"host", &S::host},         {"port", &S::port},
      {"database", &S::database}, {"user", &S::user},
      {"password", &S::password}, {"charset", &S::charset},
      {"bekleme_table", &S::bekleme_table}, {"sube_kodu", &S::sube_kodu},
      {"kaydeden_filter", &S::kaydeden_filter}};
  return f;
}

template <>
const std::vector<Field<SqlSettings>>& fields() {
  using S = SqlSettings;
  static const std::vector<Field<S>> f = {
      {"server", &S::server},
      {"database", &S::database},
      {"user", &S::user},
      {"password", &S::password},
      {"driver", &S::driver},
      {"bekleme_table", &S::bekleme_table},
      {"sube_kodu", &S::sube_kodu},
      {"kaydeden_filter", &S::kaydeden_filter},
      {"wolvox_db_2023", &S::wolvox_db_2023},
      {"wolvox_db_2021", &S::wolvox_db_2021},
      {"sequence_fatura", &S::sequence_fatura},
      {"sequence_faturahr", &S::sequence_faturahr},
      {"sequence_stokhr", &S::sequence_stokhr},
      {"sequence_carihr", &S::sequence_carihr},
      {"sequence_kasahr", &S::sequence_kasahr}};
  return f;
}

template <>
const std::vector<Field<InvoiceDefaults>>& fields() {
  using S = InvoiceDefaults;
  static const std::vector<Field<S>> f = {
      {"evrak_no_trg", &S::evrak_no_trg},
      {"evrak_no_man", &S::evrak_no_man},
      {"depo_adi", &S::depo_adi},
      {"kaydeden", &S::kaydeden},
      {"kapali_fatura", &S::kapali_fatura},
      {"kasa_adi", &S::kasa_adi},
      {"kasa_adi_man", &S::kasa_adi_man},
      {"kasa_adi_trg", &S::kasa_adi_trg},
      {"source_app", &S::source_app},
      {"carihr_borc_islem_turu", &S::carihr_borc_islem_turu},
      {"carihr_tahsilat_islem_turu", &S::carihr_tahsilat_islem_turu},
      {"blsayackodu", &S::blsayackodu},
      {"fatura_kesildi", &S::fatura_kesildi},
      {"stok_kontrol", &S::stok_kontrol}};
  return f;
}

template <>
const std::vector<Field<AdminSettings>>& fields() {
  static const std::vector<Field<AdminSettings>> f = {{"password_hash", &AdminSettings::password_hash}};
  return f;
}

// Text is taken as it is, without trimming, and the integer 34 becomes "34". Booleans, null, lists
// and objects give nothing, which leaves the field at its default.
std::optional<std::string> read_text(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) return util::float_text(v.get<double>());
  return std::nullopt;
}

std::optional<int> read_int(const Json& v) {
  // Compares in a wider type before narrowing: 4294967297 cast straight to a 32-bit int would come
  // out as 1 instead of being refused.
  auto fits = [](long double x) {
    return x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max();
  };
  if (v.is_number_integer()) {
    // The JSON library keeps unsigned integers apart from signed ones. Reading a value above the
    // int64_t maximum as signed would turn it negative.
    long double x = v.is_number_unsigned() ? static_cast<long double>(v.get<uint64_t>())
                                           : static_cast<long double>(v.get<int64_t>());
    if (fits(x)) return static_cast<int>(x);
    return std::nullopt;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (d == static_cast<double>(static_cast<long long>(d)) && fits(d)) return static_cast<int>(d);
    return std::nullopt;
  }
  if (v.is_string()) {
    std::string t = util::trim(v.get<std::string>());
    // from_chars accepts a leading minus but no plus, so "+5" needs its sign removed to read as 5.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    int out = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be consumed: "3050x" stops at the x and is refused, and a number too
    // large for int sets ec.
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) return out;
  }
  return std::nullopt;
}

template <class S>
S section_from_json(const Json& section) {
  S s;
  if (!section.is_object()) return s;
  for (const auto& f : fields<S>()) {
    auto it = section.find(f.key);
    if (it == section.end()) continue;
    const Json& v = *it;
    // The visit hands over the concrete member pointer, so each field type compiles only its own
    // branch; the assignments in the others would not fit it.
    std::visit(
        [&](auto member) {
          using M = std::remove_cvref_t<decltype(s.*member)>;
          if constexpr (std::is_same_v<M, std::string>) {
            if (auto t = read_text(v)) s.*member = *t;
          } else if constexpr (std::is_same_v<M, int>) {
            if (auto n = read_int(v)) s.*member = *n;
          } else if constexpr (std::is_same_v<M, bool>) {
            // The member still holds its default here and serves as the fallback, so a null leaves
            // kapali_fatura true.
            s.*member = coerce_bool(v, s.*member);
          } else {
            // Null is a real value for an optional number: it clears blsayackodu, while a missing
            // key or an unreadable text such as "x" keeps the default 22.
            if (v.is_null())
              s.*member = std::nullopt;
            else if (auto n = read_int(v))
              s.*member = *n;
          }
        },
        f.member);
  }
  return s;
}

template <class S>
Json section_to_json(const S& s) {
  Json j = Json::object();
  for (const auto& f : fields<S>()) {
    std::visit(
        [&](auto member) {
          using M = std::remove_cvref_t<decltype(s.*member)>;
          // An absent number is written as null, not left out. With the key missing, the next read
          // would bring the default back, 22 for blsayackodu.
          if constexpr (std::is_same_v<M, std::optional<int>>)
            j[f.key] = (s.*member) ? Json(*(s.*member)) : Json(nullptr);
          else
            j[f.key] = s.*member;
        },
        f.member);
  }
  return j;
}

const Json& section_of(const Json& j, const char* key) {
  // Static because the function returns a reference, which must outlive the call. When the section
  // is found, the reference points into the caller's document instead and lasts only as long as
  // that does.
  static const Json empty = Json::object();
  if (!j.is_object()) return empty;
  auto it = j.find(key);
  return (it != j.end() && it->is_object()) ? *it : empty;
}

constexpr const char* kAdminSalt = "lumen-hearth-v3k";

}  // namespace

bool coerce_bool(const Json& v, bool def) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_string()) {
    // A text decides the result by itself and never falls back to `def`: "no", "2" and a blank
    // text are all false, even where the default is true.
    std::string t = util::to_lower(util::trim(v.get<std::string>()));
    return t == "1" || t == "true" || t == "yes" || t == "evet";
  }
  // Tested in the stored signedness, so negative numbers count as true as well.
  if (v.is_number_integer()) return v.is_number_unsigned() ? v.get<uint64_t>() != 0 : v.get<int64_t>() != 0;
  if (v.is_number_float()) return v.get<double>() != 0.0;
  return def;
}

Json to_json(const FirebirdSettings& s) { return section_to_json(s); }
Json to_json(const SqlSettings& s) { return section_to_json(s); }
Json to_json(const InvoiceDefaults& s) { return section_to_json(s); }
Json to_json(const AdminSettings& s) { return section_to_json(s); }
FirebirdSettings firebird_from_json(const Json& j) { return section_from_json<FirebirdSettings>(j); }
SqlSettings sql_from_json(const Json& j) { return section_from_json<SqlSettings>(j); }
InvoiceDefaults invoice_from_json(const Json& j) { return section_from_json<InvoiceDefaults>(j); }
AdminSettings admin_from_json(const Json& j) { return section_from_json<AdminSettings>(j); }

Json AppConfig::to_dict() const {
  Json j = Json::object();
  j["firebird"] = to_json(firebird);
  j["sql"] = to_json(sql);
  j["invoice"] = to_json(invoice);
  j["admin"] = to_json(admin);
  return j;
}

AppConfig AppConfig::from_dict(const Json& j) {
  // Each section is read independently, so a damaged one falls back to its defaults without
  // affecting the other three.
  AppConfig c;
  c.firebird = firebird_from_json(section_of(j, "firebird"));
  c.sql = sql_from_json(section_of(j, "sql"));
  c.invoice = invoice_from_json(section_of(j, "invoice"));
  c.admin = admin_from_json(section_of(j, "admin"));
  return c;
}

std::string admin_password_hash(const std::string& password) {
  return hex_lower(sha256(std::string(kAdminSalt) + "::" + password));
}

std::string default_admin_password() { return QORVEL_DEFAULT_ADMIN_PASSWORD; }

void AppConfig::admin_set_password(const std::string& password) {
  admin.password_hash = admin_password_hash(password);
}

bool AppConfig::admin_verify(const std::string& entered) const {
  if (admin.password_hash.empty()) return entered == default_admin_password();
  return admin_password_hash(entered) == admin.password_hash;
}

}  // namespace qorvel::config
