/*
 * Turns pending records into one ERP invoice. The records are checked and their products gathered
 * into a plan before a connection is opened, so bad input never reaches the ERP. The writer then
 * fills a WrittenInvoice inside a guarded transaction, and the trail, the result text and the
 * remembered number are all taken from it. With commit steps the trail is saved before the commit
 * and can undo the invoice; without them it is saved afterwards and cannot. Steps and last numbers
 * stay in the service between calls.
 */
#include "invoice/wolvox.h"

#include <iostream>
#include <set>

#include "db/erp_factory.h"
#include "db/kept_connection.h"
#include "invoice/evrak.h"
#include "invoice/invoice_rules.h"
#include "invoice/invoice_writer.h"
#include "invoice/statement_cache.h"
#include "util/errors.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

// A wait for another workstation's number lock this long is worth a line.
constexpr std::chrono::milliseconds kNoticedWait{50};

// `lines` stays 0 unless the writer had already started.
InvoiceResult failure(std::string message, int lines = 0) {
  InvoiceResult r;
  r.message = std::move(message);
  r.lines_inserted = lines;
  return r;
}

// A section passed by the caller replaces the one in the settings. Any backend name other than
// "firebird" selects SQL Server.
std::unique_ptr<db::ErpClient> make_client(const config::AppConfig& settings,
                                           const std::optional<config::SqlSettings>& sql,
                                           const std::optional<config::FirebirdSettings>& fb,
                                           std::string_view backend, const ErpClientMakers& makers) {
  if (util::to_lower(util::trim(backend)) == "firebird") {
    const config::FirebirdSettings& s = fb ? *fb : settings.firebird;
    if (util::trim(s.database).empty())
      throw RuntimeError(
          "Firebird ERP için database (.fdb) yolu gerekli.\nAyarlar → Firebird bölümünü doldurun.");
    return makers.firebird(s, settings);
  }
  const config::SqlSettings& s = sql ? *sql : settings.sql;
  // Refuses only when server and database are both blank; one of them is enough to go on to the
  // maker.
  if (util::trim(s.server).empty() && util::trim(s.database).empty())
    throw RuntimeError(
        "ERP fatura için SQL Server (Wolvox) ayarı gerekli.\nAyarlar → SQL Server: sunucu / "
        "veritabanı doldurun.");
  return makers.sql(s, settings);
}

// The one customer code of the records; the failure text when there is not exactly one.
std::optional<std::string> customer_code_error(const std::vector<db::BeklemeRow>& records) {
  std::set<std::string> codes;  // byte order = character-code order in UTF-8
  // Blank codes are left out, so "A1", "" and " A1 " count as one customer. A blank code on the
  // first record is refused later, because the invoice takes its code from there.
  for (const auto& r : records)
    if (std::string c = util::trim(r.carikodu); !c.empty()) codes.insert(c);
  if (codes.size() == 1) return std::nullopt;
  std::string list = codes.empty() ? "boş" : util::join({codes.begin(), codes.end()}, ", ");
  return "Tek fatura için tüm kayıtların aynı CARIKODU olması gerekir (bulunan: " + list + ").";
}

// Runs while another exception is being handled; a failing delete must not replace the error the
// user needs to see.
void remove_trail_quietly(const archive::TrailStore& trails, const std::filesystem::path& path) {
  try {
    trails.delete_trail_file(path);
  } catch (const std::exception&) {
    // A trail of an invoice that was not written fails its own check later.
  }
}

void close_quietly(db::Connection& con) {
  try {
    con.close();
  } catch (const std::exception&) {
    // The transaction is already settled; a failing close loses nothing.
  }
}

InvoiceResult success(const db::ErpClient& client, const InvoicePlan& plan, size_t records,
                      const WrittenInvoice& w) {
  std::string suffix;
  if (plan.kapali) {
    // A closed invoice without a named cash desk shows a placeholder saying that the one from the
    // settings applies.
    std::string kasa = util::trim(plan.kasa_adi.value_or(""));
    suffix = " · kapalı / tahsilat (" + (kasa.empty() ? std::string("(ayar kasası)") : kasa) + ")";
  } else {
    suffix = " · açık (CARIHR borç var, tahsilat yok)";
  }
  InvoiceResult r;
  r.success = true;
  r.lines_inserted = w.lines;
  r.fatura_blkodu = w.blftkodu;
  r.fatura_no = w.fatura_no;
  r.message = "Fatura oluşturuldu (" + client.label() + "): " + w.fatura_no + " — " +
              std::to_string(w.lines) + " satır / " + std::to_string(records) +
              " bekleme (BLKODU=" + std::to_string(w.blftkodu) + ", Cari=" + plan.carikodu +
              ", Toplam=" + util::fixed_text(w.toplam, 2) + ")" + suffix + ".";
  return r;
}

}  // namespace

ErpClientMakers default_erp_client_makers() {
  return ErpClientMakers{db::make_firebird_erp_client, db::make_sql_erp_client};
}

// `settings` is copied, not moved, into the delegated call: the order in which arguments are
// evaluated is unspecified, so a move could empty it before make_client reads it.
WolvoxInvoiceService::WolvoxInvoiceService(config::AppConfig settings,
                                           std::optional<config::SqlSettings> sql_settings,
                                           std::optional<config::FirebirdSettings> firebird_settings,
                                           std::string_view erp_backend, const ErpClientMakers& makers,
                                           InvoiceServiceEnv env)
    : WolvoxInvoiceService(settings,
                           make_client(settings, sql_settings, firebird_settings, erp_backend, makers),
                           std::move(env)) {}

// `trails_` is built from `env_`, so `env_` must stay declared before it in the class. A clock or
// stream given in `env` is held by pointer and must outlive the service.
WolvoxInvoiceService::WolvoxInvoiceService(config::AppConfig settings,
                                           std::unique_ptr<db::ErpClient> client, InvoiceServiceEnv env)
    : settings_(std::move(settings)),
      client_(std::move(client)),
      env_(std::move(env)),
      trails_(env_.folders, env_.clock ? *env_.clock : util::system_clock()) {}

WolvoxInvoiceService::~WolvoxInvoiceService() = default;

InvoiceResult WolvoxInvoiceService::create_from_bekleme(const db::BeklemeRow& bekleme,
                                                        const std::optional<std::string>& kasa_adi,
                                                        std::optional<bool> kapali,
                                                        const std::optional<Products>& products) {
  ProductsByBekleme given;
  // An empty list that is present differs from an absent one: it replaces the DATASET, and the
  // invoice is then refused for having no products.
  if (products) given[bekleme.blkodu] = *products;
  return create_from_beklemeler({bekleme}, kasa_adi, kapali, given);
}

InvoiceResult WolvoxInvoiceService::create_from_beklemeler(
    const std::vector<db::BeklemeRow>& beklemeler, const std::optional<std::string>& kasa_adi,
    std::optional<bool> kapali, const ProductsByBekleme& products_by_bekleme) {
  if (beklemeler.empty()) return failure("Aktarılacak bekleme kaydı yok.");
  if (auto error = customer_code_error(beklemeler)) return failure(*error);

  // Products of every record, record by record; the lines point into this list.
  InvoicePlan plan;
  // Index of the source record of each product: records with two products and one product give {0,
  // 0, 1}. The lines are built only after this loop, because they hold pointers into
  // `plan.products`, which may move while it grows.
  std::vector<size_t> line_records;
  for (size_t i = 0; i < beklemeler.size(); ++i) {
    const db::BeklemeRow& r = beklemeler[i];
    auto given = products_by_bekleme.find(r.blkodu);
    Products products = given != products_by_bekleme.end() ? given->second : parser::parse_dataset(r.dataset);
    if (products.empty()) return failure("BLKODU " + std::to_string(r.blkodu) + ": DATASET içinde ürün yok.");
    for (auto& p : products) {
      plan.products.push_back(std::move(p));
      line_records.push_back(i);
    }
  }
  // The first record speaks for the whole invoice: customer code, number template and the branch
  // decision come from it.
  const db::BeklemeRow& primary = beklemeler.front();
  plan.primary = &primary;
  plan.sube_kodu = invoice_sube_kodu(settings_);
  plan.manisa = is_manisa(plan.sube_kodu, primary);
  plan.evrak_template = evrak_template(settings_.invoice, plan.manisa);
  if (plan.evrak_template.empty())
    return failure("db.settings.json → invoice.evrak_no_trg veya evrak_no_man tanımlayın.");
  plan.carikodu = util::trim(primary.carikodu);
  if (plan.carikodu.empty()) return failure("Bekleme kaydında CARIKODU tanımlı değil.");
  for (size_t i = 0; i < plan.products.size(); ++i)
    plan.lines.push_back({&plan.products[i], &beklemeler[line_records[i]]});

  std::unique_ptr<db::Connection> con;
  try {
    // Reported separately from write errors, since no transaction exists yet that would need
    // undoing.
    con = steps_ && steps_->connection ? db::lend(*steps_->connection) : client_->connect();
  } catch (const std::exception& e) {
    return failure(client_->label() + " bağlantı hatası: " + e.what());
  }
  plan.kapali = kapali.value_or(settings_.invoice.kapali_fatura);
  plan.kasa_adi = kasa_adi;
  plan.aciklama = products_description(plan.products);
  plan.kaydeden = util::trim(settings_.invoice.kaydeden).empty() ? "sa" : settings_.invoice.kaydeden;
  plan.number_patience = env_.number_patience;
  // Lets the writer start from the number this service last committed for the template; on first
  // use the plan carries no guess from here.
  if (auto last = last_numbers_.find(plan.evrak_template); last != last_numbers_.end()) plan.number_guess = last->second;

  // Both live outside the try block: the handler reports the lines written so far, and the code
  // after the commit still needs the keys and the path.
  WrittenInvoice written;
  std::filesystem::path trail;
  const util::Clock& clock = env_.clock ? *env_.clock : util::system_clock();
  try {
    db::TransactionGuard guard(*con);
    {
      // The inner block ends the statement cache before the steps and the commit use the same
      // connection.
      StatementCache cached(*con);
      InvoiceWriter(*client_, cached, settings_, clock).write(plan, written);
    }
    if (steps_) trail = run_steps(trail_input(plan, beklemeler, written));
    try {
      guard.commit();
    } catch (...) {
      // The trail on disk now names an invoice that was not committed, so it is removed before the
      // error travels on.
      if (!trail.empty()) remove_trail_quietly(trails_, trail);
      throw;
    }
  } catch (const std::exception& e) {
    // Leaving the try block has already destroyed the guard, so the transaction is settled before
    // the connection closes.
    close_quietly(*con);
    return failure(std::string("Fatura eklenirken hata: ") + e.what(), written.lines);
  }
  close_quietly(*con);
  // Remembered only after the commit; a number that was rolled back would be a wrong starting
  // point for the next invoice.
  last_numbers_[plan.evrak_template] = written.fatura_no;

  // The invoice is already committed here, so a failure only prints a line and leaves the path
  // empty.
  if (!steps_) trail = save_trail_after(trail_input(plan, beklemeler, written), written.blftkodu);
  InvoiceResult result = success(*client_, plan, beklemeler.size(), written);
  result.trail = trail;
  result.number_wait = written.number_wait;
  if (written.number_wait >= kNoticedWait) {
    std::ostream& out = env_.diagnostics ? *env_.diagnostics : std::cout;
    out << "Fatura numarası beklendi: " << written.fatura_no << " için " << written.number_wait.count() << " ms"
        << std::endl;
  }
  return result;
}

archive::TrailInput WolvoxInvoiceService::trail_input(const InvoicePlan& plan,
                                                      const std::vector<db::BeklemeRow>& records,
                                                      const WrittenInvoice& w) const {
  archive::TrailInput in;
  in.blftkodu = w.blftkodu;
  in.fatura_no = w.fatura_no;
  in.carikodu = plan.carikodu;
  std::string unvani = util::trim(cari_text(w.cari, "TICARI_UNVANI"));
  // The title on the ERP customer card wins; the pending record's own title is used when that one
  // is blank.
  in.unvani = unvani.empty() ? util::trim(plan.primary->unvani) : unvani;
  in.bekleme_blkodu = plan.primary->blkodu;
  for (const auto& r : records) in.bekleme_blkodlari.push_back(r.blkodu);
  in.toplam = w.toplam;
  in.faturahr_kodlari = w.faturahr;
  in.stokhr_kodlari = w.stokhr;
  in.carihr_kodlari = w.carihr;
  in.kasahr_kodlari = w.kasahr;
  in.created_by = plan.kaydeden;
  in.yazilan = w.amounts;
  return in;
}

std::filesystem::path WolvoxInvoiceService::save_trail_after(const archive::TrailInput& in, int64_t blftkodu) const {
  try {
    return trails_.save_trail(in);
  } catch (const std::exception& e) {
    std::ostream& out = env_.diagnostics ? *env_.diagnostics : std::cout;
    out << "İz kaydedilemedi BLFTKODU=" << blftkodu << ": " << e.what() << std::endl;
    return {};
  }
}

// Called only when `steps_` is set. An exception from `before_trail` leaves no file behind,
// because the trail is saved after it; each exception from here makes the caller roll back.
std::filesystem::path WolvoxInvoiceService::run_steps(const archive::TrailInput& in) const {
  if (steps_->before_trail) steps_->before_trail(in);
  std::filesystem::path trail;
  try {
    trail = trails_.save_trail(in);
  } catch (const std::exception& e) {
    // Wrapped so that the user can tell a trail failure from an ERP write error.
    throw RuntimeError(std::string("İz kaydedilemedi: ") + e.what());
  }
  try {
    if (steps_->before_commit) steps_->before_commit(trail);
  } catch (...) {
    // The caller gets the path only on a normal return, so after a throw this is the one place
    // that can still remove the file.
    remove_trail_quietly(trails_, trail);
    throw;
  }
  return trail;
}

}  // namespace qorvel::invoice
