#pragma once
// The settings records. Every field has its default; the JSON keys of a
// section are the field names, in field order.
#include <optional>
#include <string>

#include "util/json_file.h"

namespace qorvel::config {

using util::Json;

struct FirebirdSettings {
  std::string host = "localhost";
  int port = 3050;
  std::string database;  // path of the .fdb file or a full connection string
  std::string user = "SYSDBA";
  std::string password;  // plain text in memory; protected on disk
  std::string charset = "UTF8";
  std::string bekleme_table = "BEKLEME_LISTESI";
  std::string sube_kodu;
  std::string kaydeden_filter;  // names separated by runs of , ; |

  bool operator==(const FirebirdSettings&) const = default;
};

struct SqlSettings {
  std::string server;
  std::string database;
  std::string user;
  std::string password;  // plain text in memory; protected on disk
  std::string driver;    // empty = automatic choice
  std::string bekleme_table = "BEKLEME_LISTESI";
  std::string sube_kodu;
  std::string kaydeden_filter;
  std::string wolvox_db_2023;
  std::string wolvox_db_2021;
  std::string sequence_fatura = "FATURA_GEN";
  std::string sequence_faturahr = "FATURAHR_GEN";
  std::string sequence_stokhr = "STOKHR_GEN";
  std::string sequence_carihr = "CARIHR_GEN";
  std::string sequence_kasahr = "KASAHR_GEN";

  bool operator==(const SqlSettings&) const = default;
};

struct InvoiceDefaults {
  std::string evrak_no_trg;
  std::string evrak_no_man;
  std::string depo_adi;
  std::string kaydeden = "sa";
  bool kapali_fatura = true;
  std::string kasa_adi;
  std::string kasa_adi_man = "Manisa";
  std::string kasa_adi_trg = "MERKEZ KASA";
  std::string source_app = "whizlisatis8";
  int carihr_borc_islem_turu = 9;
  int carihr_tahsilat_islem_turu = 3;
  std::optional<int> blsayackodu = 22;
  bool fatura_kesildi = false;
  bool stok_kontrol = false;

  bool operator==(const InvoiceDefaults&) const = default;
};

struct AdminSettings {
  std::string password_hash;  // empty or 64 lower-case hex digits

  bool operator==(const AdminSettings&) const = default;
};

struct AppConfig {
  FirebirdSettings firebird;
  SqlSettings sql;
  InvoiceDefaults invoice;
  AdminSettings admin;

  // All sections as nested objects, field names as keys, passwords in plain text.
  Json to_dict() const;
  // Each section from the same-named object (missing or not an object = empty);
  // keys that are not fields are ignored, values of an unusable type keep the default.
  static AppConfig from_dict(const Json& j);

  // Stores the hash of the password as entered (in memory; the caller saves).
  void admin_set_password(const std::string& password);
  // With no stored hash only the installation's default password opens.
  bool admin_verify(const std::string& entered) const;
};

// One section to and from its JSON object. Reading keeps defaults for missing
// keys and for values that cannot be read as the field's type: a number in a
// text field gives its digits, digits in a number field give the number.
Json to_json(const FirebirdSettings& s);
Json to_json(const SqlSettings& s);
Json to_json(const InvoiceDefaults& s);
Json to_json(const AdminSettings& s);
FirebirdSettings firebird_from_json(const Json& section);
SqlSettings sql_from_json(const Json& section);
InvoiceDefaults invoice_from_json(const Json& section);
AdminSettings admin_from_json(const Json& section);

// The coercion rule of the settings file's flags: a boolean stays; a text is
// true for "1", "true", "yes", "evet" (trimmed, lower-cased); a number is true
// when non-zero; anything else (missing, null, list, object) gives `def`.
bool coerce_bool(const Json& v, bool def = false);

// SHA-256 of salt "::" password, lower-case hex.
std::string admin_password_hash(const std::string& password);
// The installation's default administrator password (build setting).
std::string default_admin_password();

}  // namespace qorvel::config
