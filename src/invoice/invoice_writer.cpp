/*
 * Writes one invoice as a chain of rows: the header, then a line and a stock move per product,
 * then the account debit and, for a closed invoice, a collection and a cash row. The rows share
 * the invoice key and document number, and WrittenInvoice collects the keys and amounts as they go
 * in. Later steps read what earlier ones stored there, so the order in write matters. Failures are
 * thrown and no commit or rollback is issued here, so the caller must undo the work on the
 * connection when write throws.
 */
#include "invoice/invoice_writer.h"

#include <algorithm>

#include "db/number_lock.h"
#include "db/stok_resolve.h"
#include "invoice/amount_columns.h"
#include "invoice/carihr_sql.h"
#include "invoice/evrak.h"
#include "invoice/faturahr_sql.h"
#include "invoice/insert_sql.h"
#include "invoice/invoice_rules.h"
#include "invoice/kasahr_sql.h"
#include "invoice/preflight.h"
#include "invoice/stokhr_sql.h"
#include "invoice/value_limits.h"
#include "parser/iskonto.h"
#include "util/errors.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

// One INSERT, prepared on first use and reused for every row of the invoice.
// Backends that report reliable counts (SQL Server) must see exactly one row.
class InvoiceWriter::PreparedInsert {
 public:
  PreparedInsert(std::string sql, std::string count_error, bool check_count)
      : sql_(std::move(sql)), count_error_(std::move(count_error)), check_(check_count) {}
  void run(db::Connection& con, const db::Params& params) {
    // Preparing late means the collection and cash statements are never prepared for an open
    // invoice.
    if (!statement_) statement_ = con.prepare(sql_);
    db::ResultSet rs = statement_->execute(params);
    // Statements made without an error text skip the count check on both backends.
    if (check_ && !count_error_.empty() && rs.affected != 1) throw RuntimeError(count_error_);
  }

 private:
  std::string sql_;
  std::string count_error_;
  bool check_;
  std::unique_ptr<db::Statement> statement_;
};

namespace {

// Names of the STOKHR parameters: the columns without a literal.
const std::vector<std::string_view>& stokhr_bound_columns() {
  // Built once and kept for the life of the program. The order follows STOKHR_COLUMNS, which must
  // also be the order of the values bound for the row.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const InsertColumn& c : STOKHR_COLUMNS)
      if (c.literal.empty()) out.push_back(c.name);
    return out;
  }();
  return names;
}

// "BLKODU 12" / "BLKODU 12, 15": the pending records an invoice is for.
std::string record_names(const InvoicePlan& plan) {
  std::vector<std::string> keys;
  for (const InvoiceLine& line : plan.lines) {
    const std::string k = std::to_string(line.record->blkodu);
    // The linear search keeps the records in line order while dropping repeats: lines from 12, 15
    // and 12 give "BLKODU 12, 15".
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  }
  // A plan without lines is named after its primary record, so the message always carries a key.
  if (keys.empty()) keys.push_back(std::to_string(plan.primary->blkodu));
  return "BLKODU " + util::join(keys, ", ");
}

}  // namespace

// Only statement texts are put together here; nothing is prepared or inserted until write runs.
// The two stock database lists, one per search order, are compared once so that write_line can
// skip a second lookup on each product when they are equal.
InvoiceWriter::InvoiceWriter(db::ErpClient& client, db::Connection& con,
                             const config::AppConfig& settings, const util::Clock& clock)
    : client_(client),
      con_(con),
      settings_(settings),
      clock_(clock),
      erp_(erp_insert_settings(settings.invoice.source_app, settings.invoice.carihr_borc_islem_turu,
                               settings.invoice.carihr_tahsilat_islem_turu)),
      same_stok_order_(client.stok_databases(true) == client.stok_databases(false)) {
  const Dialect dialect = client.is_firebird() ? Dialect::firebird : Dialect::sqlserver;
  const bool check = !client.is_firebird();
  // Just FATURAHR and STOKHR are given an error text, so they alone have their row count checked,
  // and only on SQL Server.
  auto make = [&](std::string sql, std::string error = {}) {
    return std::make_unique<PreparedInsert>(std::move(sql), std::move(error), check);
  };
  fatura_ = make(build_fatura_header_sql(client.table_sql("FATURA")));
  faturahr_ = make(build_faturahr_insert_sql(client.table_sql("FATURAHR")), "FATURAHR satırı eklenemedi.");
  stokhr_ = make(build_stokhr_insert_sql(dialect, client.table_sql("STOKHR")), "STOKHR satırı eklenemedi.");
  borc_ = make(build_carihr_borc_sql(client.table_sql("CARIHR")));
  tahsilat_ = make(build_carihr_tahsilat_sql(client.table_sql("CARIHR")));
  kasahr_ = make(build_kasahr_insert_sql(client.table_sql("KASAHR")));
}

// Defined here because the unique_ptr members need the complete PreparedInsert type to delete it.
InvoiceWriter::~InvoiceWriter() = default;

void InvoiceWriter::run_noted(PreparedInsert& insert, const db::Params& params, std::string_view table,
                              int64_t key, std::span<const std::string_view> bound, WrittenInvoice& out) {
  // The insert comes first, so a row that throws is not noted among the written amounts. The bound
  // names must line up one to one with params.
  insert.run(con_, params);
  archive::add_written_row(out.amounts, std::string(table), written_row(table, key, bound, params));
}

// GENEL_BLOB read afresh where the client can, else the listed one.
std::optional<std::string> InvoiceWriter::genel_blob(const db::BeklemeRow& primary) {
  // The blob may arrive as text or as raw bytes, which are decoded first. A missing record, a
  // blank blob or a std::exception during the read all end in the listed value, so this lookup
  // does not stop the invoice.
  try {
    if (auto full = client_.get_bekleme_full(primary.blkodu)) {
      const db::Value* v = db::find_field(*full, "GENEL_BLOB");
      std::string text;
      if (v && v->is_text()) text = v->get<std::string>();
      if (v && v->is<db::Bytes>()) text = util::decode_bytes(v->get<db::Bytes>().data);
      if (!util::trim(text).empty()) return text;
    }
  } catch (const std::exception&) {
    // The listed record's blob serves.
  }
  return primary.genel_blob;
}

void InvoiceWriter::write(const InvoicePlan& plan, WrittenInvoice& out) {
  const db::BeklemeRow& primary = *plan.primary;
  // Kept in the result because the warehouse choice, the header, the customer key and the debit's
  // currency all draw on this one read.
  out.cari = client_.get_cari_full(con_, plan.carikodu);
  // The invoice's own gross as the record total: lines carry their discounts,
  // so a document discount is never taken a second time.
  const FaturaTotals totals = invoice_totals(plan.products, genel_blob(primary));
  // Checked before a key or number is requested, so values that are refused use up neither.
  if (auto problem = value_problem(plan.products, totals)) throw ValueError(*problem);
  // The debit, the collection and the cash row all take this amount, so it must be set before
  // write_account_rows.
  out.toplam = totals.toplam_genel_kpb;

  Header h;
  h.depo = choose_depo(settings_.invoice, out.cari, primary);
  h.kdv_orani = totals.kdv_orani;
  // One key ties the invoice together: it goes into the header, every line, the stock moves'
  // integration text and the account rows.
  h.blftkodu = client_.next_fatura_blkodu(con_);
  out.blftkodu = h.blftkodu;
  // The pending records are named in the call, and the time spent waiting is handed back in the
  // result.
  const TakenNumber number =
      take_fatura_no(client_, con_, plan.evrak_template, record_names(plan), plan.number_patience, plan.number_guess);
  h.fatura_no = number.fatura_no;
  out.fatura_no = h.fatura_no;
  out.number_wait = number.waited;

  const std::optional<int64_t> blcrkodu = client_.resolve_blcrkodu(con_, plan.carikodu);
  HeaderInput in;
  in.blkodu = h.blftkodu;
  in.blcrkodu = blcrkodu;
  in.bekleme = {primary.blkodu, primary.carikodu, primary.unvani, primary.bekleme_adi,
                primary.kdv_durumu};
  in.fatura_no = h.fatura_no;
  in.cari_data = out.cari;
  in.totals = totals;
  in.kaydeden = plan.kaydeden;
  in.aciklama = plan.aciklama;
  // An empty branch stays absent rather than being passed on as an empty text.
  if (!plan.sube_kodu.empty()) in.sube_kodu = plan.sube_kodu;
  in.source_app = erp_.source_app;
  in.kapali = plan.kapali;
  in.blsayackodu = settings_.invoice.blsayackodu;
  in.fatura_kesildi = settings_.invoice.fatura_kesildi;
  run_noted(*fatura_, header_insert_params(in, clock_), "FATURA", h.blftkodu, FATURA_COLUMNS, out);

  // The key is new, so its lines start after whatever the table already holds for it (none).
  int64_t sira_no = client_.max_sira_no(con_, h.blftkodu);
  for (const InvoiceLine& line : plan.lines) {
    // Numbering goes up before use: with no lines stored yet the products get 1, 2, 3.
    write_line(plan, line, h, ++sira_no, out);
    ++out.lines;
  }

  // Zero means neither the lookup nor the customer row gave a key. The header and lines are
  // already inserted by now, so this throw relies on the caller's rollback.
  const int64_t key = header_blcrkodu(blcrkodu, out.cari);
  if (key == 0) throw ValueError("CARI bulunamadı: " + plan.carikodu);
  write_account_rows(plan, key, out);
  // Runs last so that a number stored elsewhere while the rows were being written can still be
  // noticed.
  ensure_number_alone(plan, out);
}

// The lock holds off this program's other writers; another program may have
// stored the same number meanwhile without it. Seen here, nothing is written.
void InvoiceWriter::ensure_number_alone(const InvoicePlan& plan, const WrittenInvoice& out) {
  const std::vector<int64_t> keys = db::invoices_numbered(client_, con_, out.fatura_no);
  // This invoice's own header is already in the table and accounts for one key; a second one means
  // the number is shared.
  if (keys.size() <= 1) return;
  throw RuntimeError(record_names(plan) + ": " + shared_number_text(out.fatura_no, keys) +
                     " — numara bu arada başka bir programca kullanıldı. Bu kayıt için hiçbir şey yazılmadı; "
                     "aktarımı yeniden deneyin.");
}

// Resolves the product to a stock card, then writes the invoice line and its stock move as a pair.
// Both rows take their quantity, unit and warehouse from the same values, and the move carries the
// line's key.
void InvoiceWriter::write_line(const InvoicePlan& plan, const InvoiceLine& line, const Header& h,
                               int64_t sira_no, WrittenInvoice& out) {
  const parser::BeklemeProduct& p = *line.product;
  const db::BeklemeRow& record = *line.record;
  const std::string lookup = p.lookup_code();
  if (lookup.empty()) throw ValueError("Satır " + std::to_string(p.rec_no) + ": stok kodu/barkod yok.");
  const bool by_barcode = !util::trim(p.barkodu).empty();

  const db::StokLookup wanted{p.barkodu, p.stok_kodu, p.stok_adi};
  // The last argument picks the search order. This first search supplies the line's card and must
  // succeed; the second, in the other order, supplies the key for the stock move.
  const db::StokMatch card = db::resolve_product_stok(client_, con_, wanted, true);
  if (!card.found())
    throw ValueError(db::format_stok_not_found(client_, lookup, by_barcode, p.stok_adi, p.rec_no, "FATURAHR"));
  // Both searches run over the same databases on a single-file ERP: one answer serves.
  std::optional<int64_t> move_key =
      same_stok_order_ ? card.blkodu : db::resolve_product_stok(client_, con_, wanted, false).blkodu;
  // When the second search finds nothing, the move uses the line's card.
  if (!move_key) move_key = card.blkodu;
  // The card's name wins over the one in the pending record.
  const std::string stok_adi = cut(card.stok_adi.empty() ? p.stok_adi : card.stok_adi, 250);

  const int64_t line_key = client_.next_faturahr_blkodu(con_);
  const int64_t move_row_key = client_.next_stokhr_blkodu(con_);

  // The header's rate is used only for a product that has no VAT rate of its own.
  const LinePrices lp = line_prices(p, h.kdv_orani);
  // A record with 0 here is written as 1, the same default FaturahrInput has.
  const int64_t kdv_durumu = record.kdv_durumu != 0 ? record.kdv_durumu : 1;
  const std::string birim = cut(util::trim(p.birimi).empty() ? std::string(DEFAULT_BIRIM) : p.birimi, 15);
  const std::string depo = cut(h.depo, 30);
  // The product's own barcode is preferred, then the one on the matched card.
  std::string barkodu = util::trim(p.barkodu);
  if (barkodu.empty()) barkodu = util::trim(card.barkodu);
  if (barkodu.empty()) barkodu = by_barcode ? lookup : db::fetch_stok_barkodu(client_, con_, card.blkodu);

  FaturahrInput fl;
  fl.blkodu = line_key;
  fl.blftkodu = h.blftkodu;
  fl.blstkodu = *card.blkodu;
  fl.stok_kodu = cut(card.stok_kodu, 30);
  fl.stok_adi = stok_adi;
  fl.birim = birim;
  fl.miktar = p.miktari;
  fl.kpb_kdvli_fy = lp.kdvli_fy;
  fl.kpb_kdv_haricfy = lp.haric_fy;
  fl.kdv_orani = lp.kdv_orani;
  fl.depo_adi = depo;
  // read_stored_invoice later reads this column to tell which sales an invoice holds, so it must
  // stay the plain decimal key of the line's own record, not of the primary one.
  fl.ekbilgi_1 = std::to_string(record.blkodu);
  fl.ekbilgi_4 = std::to_string(p.rec_no);
  fl.barkodu = barkodu;
  fl.kdv_durumu = kdv_durumu;
  fl.sira_no = sira_no;
  fl.isk_oran_1 = lp.isk_oran_1;
  fl.isk_tutar_1 = lp.isk_tutar_1;
  fl.kpb_ind_fiyat = lp.ind_fiyat;
  fl.kpb_ara_tutar = lp.ara_tutar;
  fl.kpb_ind_tutar = lp.ind_tutar;
  fl.kpb_kdvli_tutar = lp.kdvli_tutar;
  // The key is added to the result only after the insert succeeds.
  run_noted(*faturahr_, faturahr_insert_params(fl), "FATURAHR", line_key, FATURAHR_COLUMNS, out);
  out.faturahr.push_back(line_key);

  StokhrInput sl;
  sl.blkodu = move_row_key;
  // May differ from the card key on the line when the two search orders lead to different
  // databases.
  sl.blstkodu = *move_key;
  sl.evrak_no = cut(h.fatura_no, 20);
  // A product with no name anywhere is described by its pending record, such as "Bekleme #12".
  sl.aciklama = cut(stok_adi.empty() ? "Bekleme #" + std::to_string(record.blkodu) : stok_adi, 100);
  sl.miktar = p.miktari;
  // The move carries net VAT-exclusive figures, while the line also stores the list and
  // VAT-inclusive ones.
  sl.kpb_haric_tutar = lp.haric_tutar;
  sl.kpb_haric_fiyat = lp.haric_fy;
  sl.carikodu = cut(plan.carikodu, 30);
  sl.depo_adi = depo;
  sl.entegrasyon = entegrasyon(ENTEGRASYON_STOKHR, h.blftkodu);
  sl.kaydeden = cut(plan.kaydeden, 20);
  sl.ekbilgi_1 = fl.ekbilgi_1;
  sl.ekbilgi_4 = fl.ekbilgi_4;
  sl.birim = birim;
  if (!plan.sube_kodu.empty()) sl.sube_kodu = cut(plan.sube_kodu, 30);
  // Links the stock move to the FATURAHR row just written, so the line has to be inserted with
  // this same key.
  sl.blfhkodu = line_key;
  sl.source_app = erp_.source_app;
  run_noted(*stokhr_, stokhr_insert_params(sl), "STOKHR", move_row_key, stokhr_bound_columns(), out);
  out.stokhr.push_back(move_row_key);
}

// Needs out.fatura_no, out.blftkodu, out.toplam and out.cari already filled in by write. For a
// closed invoice of 1200 it writes a debit, a collection and a cash row of 1200 each; an open one
// gets the debit alone.
void InvoiceWriter::write_account_rows(const InvoicePlan& plan, int64_t blcrkodu, WrittenInvoice& out) {
  CarihrBorcInput borc;
  borc.blkodu = client_.next_carihr_blkodu(con_);
  borc.blcrkodu = blcrkodu;
  borc.evrak_no = out.fatura_no;
  borc.aciklama = plan.aciklama;
  borc.blftkodu = out.blftkodu;
  borc.tutar = out.toplam;
  borc.kaydeden = plan.kaydeden;
  // Taken as the card holds it: the header trims, the account debit does not.
  borc.doviz_birimi = cut(cari_text(out.cari, "DOVIZ_BIRIMI"), 4);
  borc.islem_turu = erp_.borc_islem_turu;
  borc.source_app = erp_.source_app;
  run_noted(*borc_, carihr_borc_params(borc, clock_), "CARIHR", borc.blkodu, CARIHR_BORC_COLUMNS, out);
  out.carihr.push_back(borc.blkodu);
  if (!plan.kapali) return;

  std::string kasa = choose_kasa(plan.kasa_adi, settings_.invoice, plan.manisa);
  // A closed invoice cannot be written without a cash box, so an empty choice stops it here, after
  // the debit has gone in.
  if (kasa.empty())
    throw ValueError(
        "Kapalı fatura için kasa seçilmedi.\nAyarlar → Varsayılan kasa / Kasa (TRG|Manisa) veya "
        "taslakta kasa seçin.");
  // The ERP's own spelling replaces the chosen name when a match is found; otherwise the chosen
  // name is kept.
  if (std::string matched = client_.resolve_kasa_adi(con_, kasa); !matched.empty()) kasa = matched;

  CarihrTahsilatInput tahsilat;
  tahsilat.blkodu = client_.next_carihr_blkodu(con_);
  tahsilat.blcrkodu = blcrkodu;
  tahsilat.evrak_no = out.fatura_no;
  tahsilat.aciklama = plan.aciklama;
  tahsilat.blftkodu = out.blftkodu;
  tahsilat.tutar = out.toplam;
  // The collection and the cash row must name the same box, so both take the matched name.
  tahsilat.kasa_adi = kasa;
  tahsilat.kaydeden = plan.kaydeden;
  tahsilat.islem_turu = erp_.tahsilat_islem_turu;
  tahsilat.source_app = erp_.source_app;
  run_noted(*tahsilat_, carihr_tahsilat_params(tahsilat, clock_), "CARIHR", tahsilat.blkodu,
            CARIHR_TAHSILAT_COLUMNS, out);
  out.carihr.push_back(tahsilat.blkodu);

  KasahrInput kasahr;
  kasahr.blkodu = client_.next_kasahr_blkodu(con_);
  kasahr.evrak_no = out.fatura_no;
  kasahr.kasa_adi = kasa;
  kasahr.aciklama = plan.aciklama;
  // The cash row points at the collection, not at the debit, so the collection's key has to be
  // drawn first.
  kasahr.blchkodu = tahsilat.blkodu;
  kasahr.tutar = out.toplam;
  kasahr.blcrkodu = blcrkodu;
  kasahr.kaydeden = plan.kaydeden;
  kasahr.source_app = erp_.source_app;
  run_noted(*kasahr_, kasahr_insert_params(kasahr, clock_), "KASAHR", kasahr.blkodu, KASAHR_COLUMNS, out);
  out.kasahr.push_back(kasahr.blkodu);
}

}  // namespace qorvel::invoice
