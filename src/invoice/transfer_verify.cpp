#include "invoice/transfer_verify.h"

#include <algorithm>
#include <set>

#include "db/number_lock.h"
#include "invoice/amount_columns.h"
#include "invoice/invoice_identity.h"
#include "invoice/number_claim.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

constexpr size_t kKeysPerQuery = 200;

const char* kLineColumns = "BLKODU, STOKKODU, STOK_ADI, MIKTARI, ISK_ORAN_1, ISK_TUTAR_1, KPB_KDVLI_TUTAR, KPB_ARA_TUTAR";
const char* kMoveColumns = "BLKODU, BLFHKODU, MIKTARI, KPB_CMIK, KPB_CMIK_M, SILINDI";
constexpr size_t kLineFields = 8;
constexpr size_t kMoveFields = 6;

std::string text_of(const db::Value& v) { return util::trim(v.as_text()); }

// ", A, B, ..." of the table's amount columns, appended to a column list.
std::string amount_select(std::string_view table) {
  std::string out;
  for (std::string_view c : amount_columns(table)) out += ", " + std::string(c);
  return out;
}

// The amount columns of `table` from position `first` of the row on.
AmountRow amounts_of(const db::Row& r, std::string_view table, size_t first, std::string tag = {}) {
  AmountRow a;
  a.blkodu = r.at(0).as_int();
  a.tag = std::move(tag);
  size_t i = first;
  for (std::string_view c : amount_columns(table)) a.values.emplace(std::string(c), r.at(i++).as_double());
  return a;
}

FhrSnap line_of(const db::Row& r) {
  return {r.at(0).as_int(), text_of(r.at(1)), text_of(r.at(2)), r.at(3).as_double(),
          r.at(4).as_double(), r.at(5).as_double(), r.at(6).as_double(), r.at(7).as_double()};
}

ShrSnap move_of(const db::Row& r) {
  double cmik = r.at(3).as_double();
  return {r.at(0).as_int(), r.at(1).as_int(), r.at(2).as_double(), cmik,
          r.at(4).is_null() ? cmik : r.at(4).as_double(), r.at(5).as_int()};
}

// Keeps the order of first reading; a later reading of a key replaces the earlier.
template <class Snap>
void merge(std::vector<Snap>& into, Snap snap) {
  for (Snap& s : into)
    if (s.blkodu == snap.blkodu) {
      s = std::move(snap);
      return;
    }
  into.push_back(std::move(snap));
}

// Keys above 0 not yet read, each once.
template <class Snap>
std::vector<int64_t> unread_keys(const std::vector<int64_t>& keys, const std::vector<Snap>& read) {
  std::set<int64_t> seen;
  for (const Snap& s : read) seen.insert(s.blkodu);
  std::vector<int64_t> out;
  for (int64_t k : keys)
    if (k > 0 && seen.insert(k).second) out.push_back(k);
  return out;
}

// The rows of a read by an indexed column, in key order. The order is not
// asked of the engine: Firebird would then walk the table's whole primary
// key, a cost that grows with the store's history, instead of the few rows
// the column's index finds.
std::vector<db::Row> in_key_order(db::ResultSet rs) {
  std::sort(rs.rows.begin(), rs.rows.end(),
            [](const db::Row& a, const db::Row& b) { return a.at(0).as_int() < b.at(0).as_int(); });
  return std::move(rs.rows);
}

// Rows of `table` by BLKODU, at most 200 keys a query.
std::vector<db::Row> read_by_keys(db::Connection& con, const std::string& select, const std::vector<int64_t>& keys) {
  std::vector<db::Row> rows;
  for (size_t start = 0; start < keys.size(); start += kKeysPerQuery) {
    db::Params params;
    std::string marks;
    for (size_t i = start; i < keys.size() && i < start + kKeysPerQuery; ++i) {
      params.emplace_back(keys[i]);
      marks += marks.empty() ? "?" : ", ?";
    }
    db::ResultSet rs = con.execute(select + " WHERE BLKODU IN (" + marks + ")", params);
    for (db::Row& r : rs.rows) rows.push_back(std::move(r));
  }
  return rows;
}

bool read_header(db::ErpClient& client, db::Connection& con, int64_t blftkodu, InvoiceSnapshot& snap) {
  db::ResultSet rs = con.execute(
      "SELECT BLKODU, FATURA_NO, CARIKODU, TOPLAM_ALT_KPB, TOPLAM_ISK_KPB, TOPLAM_KDV_KPB, TOPLAM_GENEL_KPB, "
      "ISK_KUL_1, ISK_ORAN_1, ISK_TUTAR_1, SILINDI" + amount_select("FATURA") + " FROM " +
          client.table_sql("FATURA") + " WHERE BLKODU = ?",
      {blftkodu});
  if (rs.rows.empty()) return false;
  const db::Row& r = rs.rows[0];
  snap.fatura_no = text_of(r.at(1));
  snap.carikodu = text_of(r.at(2));
  snap.toplam_alt = r.at(3).as_double();
  snap.toplam_isk = r.at(4).as_double();
  snap.toplam_kdv = r.at(5).as_double();
  snap.toplam_genel = r.at(6).as_double();
  snap.isk_kul_1 = r.at(7).as_int();
  snap.isk_oran_1 = r.at(8).as_double();
  snap.isk_tutar_1 = r.at(9).as_double();
  snap.silindi = r.at(10).as_int();
  snap.amounts.fatura = {amounts_of(r, "FATURA", 11)};
  return true;
}

// The client's connection, opened on first use and again after a failed
// read, so a run of invoices is read on one connection and a broken one is
// not used twice. Closed when it goes out of scope.
class ReadConnection {
 public:
  explicit ReadConnection(db::ErpClient& client) : client_(client) {}
  db::Connection& get() {
    if (!con_) con_ = client_.connect();
    return *con_;
  }
  void drop() { con_.reset(); }

 private:
  db::ErpClient& client_;
  std::unique_ptr<db::Connection> con_;
};

// Rows of `table` found by `where`, then the keys not found that way, each
// parsed into its snapshot and its amount columns, merged by key.
template <class Snap, class Parse>
void read_rows(db::ErpClient& client, db::Connection& con, std::string_view table, const char* columns,
               size_t fields, const std::string& where, const db::Value& value, const std::vector<int64_t>& keys,
               std::vector<Snap>& snaps, std::vector<AmountRow>& amounts, Parse parse) {
  const std::string select = std::string("SELECT ") + columns + amount_select(table) + " FROM " +
                             client.table_sql(std::string(table));
  auto take = [&](const db::Row& r) {
    merge(snaps, parse(r));
    merge(amounts, amounts_of(r, table, fields));
  };
  for (const db::Row& r : in_key_order(con.execute(select + " WHERE " + where + " = ?", {value}))) take(r);
  for (const db::Row& r : read_by_keys(con, select, unread_keys(keys, snaps))) take(r);
}

// Account rows by key, else by their markers (a scan the keys of every new
// trail avoid); cash rows by key, else by the collection they point at.
void read_account_rows(db::ErpClient& client, db::Connection& con, int64_t blftkodu,
                       const std::vector<int64_t>& carihr_keys, const std::vector<int64_t>& kasahr_keys,
                       InvoiceSnapshot& snap) {
  std::string cari = "SELECT BLKODU, ENTEGRASYON" + amount_select("CARIHR") + " FROM " + client.table_sql("CARIHR");
  auto take_cari = [&](const db::Row& r) { merge(snap.amounts.carihr, amounts_of(r, "CARIHR", 2, text_of(r.at(1)))); };
  if (carihr_keys.empty()) {
    const std::string key = std::to_string(blftkodu);
    for (const db::Row& r : in_key_order(con.execute(
             cari + " WHERE ENTEGRASYON IN (?, ?)", {util::utf8_left("FTO_" + key, 30), util::utf8_left("FTK_" + key, 30)})))
      take_cari(r);
  }
  for (const db::Row& r : read_by_keys(con, cari, unread_keys(carihr_keys, snap.amounts.carihr))) take_cari(r);

  std::string kasa = "SELECT BLKODU" + amount_select("KASAHR") + " FROM " + client.table_sql("KASAHR");
  auto take_kasa = [&](const db::Row& r) { merge(snap.amounts.kasahr, amounts_of(r, "KASAHR", 1)); };
  std::vector<int64_t> kasa_keys = kasahr_keys;
  if (kasa_keys.empty()) {
    std::vector<int64_t> collections;
    for (const AmountRow& a : snap.amounts.carihr)
      if (a.tag.rfind("FTK_", 0) == 0) collections.push_back(a.blkodu);
    for (int64_t c : collections)
      for (const db::Row& r : in_key_order(con.execute(kasa + " WHERE BLCHKODU = ?", {c}))) take_kasa(r);
  }
  for (const db::Row& r : read_by_keys(con, kasa, unread_keys(kasa_keys, snap.amounts.kasahr))) take_kasa(r);
}

struct RowKeys {
  const std::vector<int64_t>& lines;
  const std::vector<int64_t>& moves;
  const std::vector<int64_t>& carihr;
  const std::vector<int64_t>& kasahr;
};

// One read-only transaction of its own on `con`. It ends in a commit, which
// changes nothing and keeps the connection's prepared reads for the next
// invoice of the run; a failed read still rolls back.
InvoiceSnapshot snapshot_on(db::ErpClient& client, db::Connection& con, int64_t blftkodu, const RowKeys& keys) {
  InvoiceSnapshot snap;
  db::TransactionGuard read_only(con);
  if (!read_header(client, con, blftkodu, snap)) {
    read_only.commit();
    return snap;
  }
  snap.found = true;
  read_rows(client, con, "FATURAHR", kLineColumns, kLineFields, "BLFTKODU", blftkodu, keys.lines, snap.lines,
            snap.amounts.faturahr, line_of);
  read_rows(client, con, "STOKHR", kMoveColumns, kMoveFields, "ENTEGRASYON",
            util::utf8_left("FT_" + std::to_string(blftkodu), 30), keys.moves, snap.stok, snap.amounts.stokhr,
            move_of);
  read_account_rows(client, con, blftkodu, keys.carihr, keys.kasahr, snap);
  read_only.commit();
  return snap;
}

const std::vector<int64_t> kNoKeys;

// The check that fails when an invoice's number is stored on another invoice too.
constexpr const char* kNumberAloneCheck = "Fatura no tekil";

// Keys of every invoice that carries `fatura_no`, in a read-only transaction.
std::vector<int64_t> numbered_on(db::ErpClient& client, db::Connection& con, const std::string& fatura_no) {
  db::TransactionGuard read_only(con);
  std::vector<int64_t> keys = db::invoices_numbered(client, con, fatura_no);
  read_only.commit();  // as in snapshot_on
  return keys;
}

// A number on more invoices than its own: the ERP's numbering is broken
// there, whoever wrote the other one.
void add_number_check(TransferVerifyResult& r, const std::string& fatura_no, const std::vector<int64_t>& keys) {
  const bool alone = keys.size() <= 1;
  r.checks.push_back({alone, kNumberAloneCheck, "tek faturada",
                      alone ? "tek faturada" : shared_number_text(fatura_no, keys), ""});
  if (!alone) r.ok = false;
}

TransferVerifyResult read_failed(int64_t blftkodu, const std::string& fatura_no, const std::exception& e) {
  TransferVerifyResult r;
  r.blftkodu = blftkodu;
  r.fatura_no = fatura_no;
  r.error = e.what();
  r.checks.push_back({false, "DB okuma", "sorgu başarılı", e.what(), ""});
  return r;
}

TransferVerifyResult verify_on(db::ErpClient& client, ReadConnection& reader, int64_t blftkodu,
                               const std::string& expected_no, std::optional<double> expected_total,
                               const std::vector<int64_t>& line_keys, const std::vector<int64_t>& stok_keys,
                               const archive::InvoiceTrail* trail = nullptr) {
  InvoiceSnapshot snap;
  std::vector<int64_t> same_number;
  try {
    const RowKeys keys{line_keys, stok_keys, trail ? trail->carihr_kodlari : kNoKeys,
                       trail ? trail->kasahr_kodlari : kNoKeys};
    if (blftkodu > 0) snap = snapshot_on(client, reader.get(), blftkodu, keys);
    if (snap.found && !snap.fatura_no.empty()) same_number = numbered_on(client, reader.get(), snap.fatura_no);
  } catch (const std::exception& e) {
    reader.drop();
    return read_failed(blftkodu, expected_no, e);
  }
  TransferVerifyResult r = evaluate_snapshot(snap, blftkodu, expected_no, expected_total, line_keys, stok_keys);
  if (snap.found) {
    add_amount_checks(r, snap, trail ? trail->yazilan : archive::WrittenAmounts{});
    add_number_check(r, snap.fatura_no, same_number);
  }
  return r;
}

TransferVerifyResult state_failed(const archive::InvoiceTrail& trail, const std::string& actual,
                                  const std::string& detail) {
  TransferVerifyResult r;
  r.blftkodu = trail.blftkodu;
  r.fatura_no = trail.fatura_no;
  r.checks.push_back({false, "Durum", "aktif fatura", actual, detail});
  return r;
}

// An undone trail agrees with the ERP when its invoice is gone, deleted, or
// its key now holds another number; the invoice still standing is a mismatch.
TransferVerifyResult verify_undone(db::ErpClient& client, ReadConnection& reader, const archive::InvoiceTrail& trail) {
  InvoiceSnapshot snap;
  try {
    if (trail.blftkodu > 0) snap = snapshot_on(client, reader.get(), trail.blftkodu, {kNoKeys, kNoKeys, kNoKeys, kNoKeys});
  } catch (const std::exception& e) {
    reader.drop();
    return read_failed(trail.blftkodu, trail.fatura_no, e);
  }
  const bool standing = snap.found && snap.silindi == 0 &&
                        util::casefold_equal(util::trim(snap.fatura_no), util::trim(trail.fatura_no));
  if (standing) return state_failed(trail, "geri alınmış", "Geri alınan fatura Wolvox'ta hâlâ duruyor.");
  TransferVerifyResult r;
  r.ok = true;
  r.undone = true;
  r.blftkodu = trail.blftkodu;
  r.fatura_no = trail.fatura_no;
  r.checks.push_back({true, "Durum", "geri alındı", "geri alındı", "Fatura Wolvox'ta yok."});
  return r;
}

TransferVerifyResult verify_transfer_on(db::ErpClient& client, ReadConnection& reader,
                                        const archive::InvoiceTrail& trail) {
  if (trail.undone) return verify_undone(client, reader, trail);
  if (trail.stale) return state_failed(trail, "eskimiş iz", trail.stale_reason);
  IdentityCheck id;
  try {
    id = check_identity(client, reader.get(), identity_of(trail));
    // Another sale on the lines: the key was drawn again. A changed number or
    // total alone is this invoice edited, which the checks below report.
    if (id.other_sale()) {
      const std::string reason =
          "anahtarda artık " + stored_text(id.stored) + " var; iz " + sales_text(trail.all_bekleme_blkodlari()) + " için";
      TransferVerifyResult r = state_failed(trail, "başka satışın faturası", reason);
      r.stale = true;
      r.stale_reason = reason;
      return r;
    }
  } catch (const std::exception&) {
    reader.drop();  // the read below reports it
  }
  std::optional<double> total;
  if (trail.toplam != 0) total = trail.toplam;
  TransferVerifyResult r = verify_on(client, reader, trail.blftkodu, trail.fatura_no, total, trail.faturahr_kodlari,
                                     trail.stokhr_kodlari, &trail);
  const auto& diffs = id.differences;
  if (std::find(diffs.begin(), diffs.end(), "cari") != diffs.end()) {
    r.checks.push_back({false, "Cari", trail.carikodu, id.stored.carikodu, ""});
    r.ok = false;
  }
  return r;
}

}  // namespace

InvoiceSnapshot fetch_snapshot(db::ErpClient& client, int64_t blftkodu, const std::vector<int64_t>& line_keys,
                               const std::vector<int64_t>& stok_keys, const std::vector<int64_t>& carihr_keys,
                               const std::vector<int64_t>& kasahr_keys) {
  if (blftkodu <= 0) return {};
  ReadConnection reader(client);
  return snapshot_on(client, reader.get(), blftkodu, {line_keys, stok_keys, carihr_keys, kasahr_keys});
}

TransferVerifyResult verify_invoice(db::ErpClient& client, int64_t blftkodu, const std::string& expected_no,
                                    std::optional<double> expected_total, const std::vector<int64_t>& line_keys,
                                    const std::vector<int64_t>& stok_keys) {
  ReadConnection reader(client);
  return verify_on(client, reader, blftkodu, expected_no, expected_total, line_keys, stok_keys);
}

TransferVerifyResult verify_transfer(db::ErpClient& client, const archive::InvoiceTrail& trail) {
  ReadConnection reader(client);
  return verify_transfer_on(client, reader, trail);
}

std::vector<TransferVerifyResult> verify_trails(db::ErpClient& client,
                                                const std::vector<archive::InvoiceTrail>& trails) {
  ReadConnection reader(client);
  std::vector<TransferVerifyResult> out;
  for (const archive::InvoiceTrail& t : trails) out.push_back(verify_transfer_on(client, reader, t));
  return out;
}

std::vector<TransferVerifyResult> verify_blftkodlari(db::ErpClient& client, const std::vector<int64_t>& blftkodlari) {
  ReadConnection reader(client);
  std::vector<TransferVerifyResult> out;
  for (int64_t k : blftkodlari) out.push_back(verify_on(client, reader, k, {}, std::nullopt, {}, {}));
  return out;
}

TransferVerifyResult verify_blftkodu(db::ErpClient& client, int64_t blftkodu, const std::string& expected_no,
                                     std::optional<double> expected_total) {
  return verify_invoice(client, blftkodu, expected_no, expected_total, {}, {});
}

int TransferVerifyResult::fail_count() const {
  int n = 0;
  for (const CheckItem& c : checks) n += c.ok ? 0 : 1;
  return n;
}

std::string TransferVerifyResult::summary_line() const {
  std::string head = (fatura_no.empty() ? std::to_string(blftkodu) : fatura_no) + ": ";
  if (!error.empty()) return head + error;
  if (ok) return head + (undone ? "geri alındı" : "Wolvox kaydı tutarlı");
  for (const CheckItem& c : checks)
    if (!c.ok && c.name == kNumberAloneCheck) {
      const int others = fail_count() - 1;
      return c.actual + (others > 0 ? " · " + std::to_string(others) + " uyumsuzluk daha" : "");
    }
  return head + std::to_string(fail_count()) + " uyumsuzluk";
}

}  // namespace qorvel::invoice
