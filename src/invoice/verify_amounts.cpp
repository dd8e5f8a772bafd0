// Every money and quantity column of a written invoice, against the values
// its trail recorded and against what the pricing makes of its lines.
#include <cmath>

#include "invoice/amount_columns.h"
#include "invoice/transfer_verify.h"
#include "parser/iskonto.h"
#include "util/numbers.h"

namespace qorvel::invoice {

// A column that was not read gives 0.0, the same as one that holds zero. Against a nonzero
// expected value it therefore shows up as a difference, not as an error of its own.
double AmountRow::get(std::string_view column) const {
  auto it = values.find(column);
  return it == values.end() ? 0.0 : it->second;
}

// Names match exactly, case included. The pointer refers to this object's own vector, so it must
// not outlive the tables; null means the table is not one whose amounts are compared.
const std::vector<AmountRow>* AmountTables::of(std::string_view table) const {
  if (table == "FATURA") return &fatura;
  if (table == "FATURAHR") return &faturahr;
  if (table == "STOKHR") return &stokhr;
  if (table == "CARIHR") return &carihr;
  if (table == "KASAHR") return &kasahr;
  return nullptr;
}

namespace {

// A header total is a sum of rounded lines: it may stray further than one value.
constexpr double SUM_TOL = 0.05;
// Keeps a badly broken invoice from flooding the report: flush lists this many differences of a
// group and sums up the rest in one more item.
constexpr size_t kShownPerGroup = 8;

// Linear scan that returns the first row with the key, as a pointer into `rows`, or null when none
// has it.
const AmountRow* find_row(const std::vector<AmountRow>& rows, int64_t key) {
  for (const AmountRow& r : rows)
    if (r.blkodu == key) return &r;
  return nullptr;
}

// NaN and infinity have no sensible money or quantity text, so they show as a dash.
std::string value_text(std::string_view column, double v) {
  if (!std::isfinite(v)) return "—";
  return is_quantity_column(column) ? util::format_qty(v) : util::format_money(v);
}

std::string row_label(int64_t key) { return "BLKODU " + std::to_string(key); }

// One family of comparisons: a single passed check when every value agrees,
// else one failed check per differing value, named TABLE.COLUMN.
class Group {
 public:
  // `money_tol` widens or narrows only the columns that are not quantities; quantities are held to
  // QTY_TOL in each group.
  Group(std::string name, std::string expected, double money_tol = MONEY_TOL)
      : name_(std::move(name)), expected_(std::move(expected)), money_tol_(money_tol) {}

  void compare(std::string_view table, std::string_view column, double expected, double actual,
               const std::string& detail) {
    ++compared_;
    const double tol = is_quantity_column(column) ? QTY_TOL : money_tol_;
    // The extra 1e-9 lets a difference equal to the tolerance pass despite binary rounding. With a
    // tolerance of 0.05, 100.00 against 100.05 passes and 100.06 does not. A NaN on either side
    // makes the test false, so it is recorded as a fault.
    if (std::fabs(expected - actual) <= tol + 1e-9) return;
    faults_.push_back({false, std::string(table) + "." + std::string(column), value_text(column, expected),
                       value_text(column, actual), detail});
  }
  // Counts as a comparison too, so a group that found nothing but missing rows is still reported
  // by flush.
  void missing(std::string_view table, int64_t key) {
    ++compared_;
    faults_.push_back({false, std::string(table) + " satırı", row_label(key), "bulunamadı", ""});
  }

  void flush(std::vector<CheckItem>& out) const {
    // With nothing compared the group stays silent, since a passed check would claim an agreement
    // nobody tested.
    if (compared_ == 0) return;
    if (faults_.empty()) {
      out.push_back({true, name_, expected_, "eşit", std::to_string(compared_) + " değer"});
      return;
    }
    for (size_t i = 0; i < faults_.size() && i < kShownPerGroup; ++i) out.push_back(faults_[i]);
    // Eleven faults give eight detailed items and then this ninth, which carries the full count.
    if (faults_.size() > kShownPerGroup)
      out.push_back({false, name_, expected_, std::to_string(faults_.size()) + " değer farklı",
                     "ilk " + std::to_string(kShownPerGroup) + " fark yukarıda"});
  }

 private:
  std::string name_;
  std::string expected_;
  double money_tol_;
  size_t compared_ = 0;
  std::vector<CheckItem> faults_;
};

// The trail is the expected side and the row read back is the actual one. Only what the trail
// names is looked at, so an extra row in the ERP goes unnoticed here.
void against_trail(Group& g, const InvoiceSnapshot& s, const archive::WrittenAmounts& written) {
  for (const archive::WrittenTable& t : written) {
    const std::vector<AmountRow>* rows = s.amounts.of(t.table);
    if (!rows) continue;
    for (const archive::WrittenRow& w : t.rows) {
      const AmountRow* row = find_row(*rows, w.blkodu);
      if (!row) {
        // Missing lines and stock moves fail the row-count checks already.
        if (t.table == "CARIHR" || t.table == "KASAHR") g.missing(t.table, w.blkodu);
        continue;
      }
      for (const auto& [column, value] : w.values)
        if (is_amount_column(t.table, column))
          g.compare(t.table, column, value, row->get(column), row_label(w.blkodu) + " · izde yazılan");
    }
  }
}

// The grand total adds the POS line totals; a line whose quantity is not
// positive and whose amount is not either is priced from its list price and
// left out of it.
double counted_line_total(double miktari, double kdvli) {
  // Quantity -1 with amount -20 counts as 0, while quantity 0 with amount 20 still counts as 20.
  return (miktari > 0 || kdvli > 0) ? kdvli : 0.0;
}

// Feeds the stored lines back through the parser's own totals and compares the result with the
// first FATURA row. Without a header or without lines nothing is compared, so the group adds no
// check.
void header_from_lines(Group& g, const InvoiceSnapshot& s) {
  if (s.amounts.fatura.empty() || s.amounts.faturahr.empty()) return;
  const AmountRow& h = s.amounts.fatura.front();
  std::vector<parser::LineAmounts> lines;
  for (const AmountRow& l : s.amounts.faturahr)
    lines.push_back({l.get("MIKTARI"), l.get("KPB_IND_TUTAR"), l.get("KPB_ARA_TUTAR"), l.get("KDV_ORANI"),
                     counted_line_total(l.get("MIKTARI"), l.get("KPB_KDVLI_TUTAR"))});
  parser::AltIskonto doc;
  const double oran = h.get("ISK_ORAN_1");
  // A rate of 10 gives the factor 0.9. At 0.001 or below, `doc` keeps its default state and counts
  // as no document discount.
  if (oran > 0.001) {
    doc.oran = oran;
    doc.factor = 1.0 - oran / 100.0;
  }
  const parser::IskontoTotals t = parser::totals_of_lines(lines, doc);
  // The percentage from the totals wins. When it is zero, the header's own rate, rounded to six
  // decimals, stands in, but only if the totals are active and that rate is above 0.001; otherwise
  // 0 is expected.
  const double yuzde = t.isk_yuzdesi != 0.0 ? t.isk_yuzdesi : (t.active && oran > 0.001 ? util::round_to(oran, 6) : 0.0);
  // Some totals are stored in two columns, so one computed value is expected in both, and each
  // column can fail separately.
  const std::pair<const char*, double> expected[] = {
      {"TOPLAM_ALT_KPB", t.alt},    {"TOPLAM_ISK_KPB", t.isk_tutar}, {"ISK_TUTAR_1", t.isk_tutar},
      {"TOPLAM_ARA_KPB", t.ara},    {"TOPLAM_KDV_KPB", t.kdv},       {"HESAPLANAN_KDV_KPB", t.kdv},
      {"TOPLAM_GENEL_KPB", t.genel}, {"MIKTAR1_TOPLAM", t.miktar},   {"MIKTAR2_TOPLAM", t.miktar},
      {"KDV_ORANI", t.kdv_orani},   {"TOPLAM_ISK_YUZDESI", yuzde},
  };
  for (const auto& [column, value] : expected)
    g.compare("FATURA", column, value, h.get(column), "satırlardan hesaplanan");
}

// Both sides come from the same row: this finds copies that drifted from their source column, not
// a source value that is itself wrong.
void within_lines(Group& g, const InvoiceSnapshot& s) {
  for (const AmountRow& l : s.amounts.faturahr) {
    const std::string at = row_label(l.blkodu);
    g.compare("FATURAHR", "MIKTARI_2", l.get("MIKTARI"), l.get("MIKTARI_2"), at + " · = MIKTARI");
    g.compare("FATURAHR", "KPB_FIYATI_2", l.get("KPB_FIYATI"), l.get("KPB_FIYATI_2"), at + " · = KPB_FIYATI");
    g.compare("FATURAHR", "KPB_TOPLAM_TUTAR", l.get("KPB_ARA_TUTAR"), l.get("KPB_TOPLAM_TUTAR"),
              at + " · = KPB_ARA_TUTAR");
  }
}

void moves_from_lines(Group& g, const InvoiceSnapshot& s) {
  for (const ShrSnap& m : s.stok) {
    // A deleted move no longer has to follow its line.
    if (m.silindi != 0) continue;
    const AmountRow* move = find_row(s.amounts.stokhr, m.blkodu);
    const AmountRow* line = find_row(s.amounts.faturahr, m.blfhkodu);
    // Without both rows there is nothing to compare; absent moves and lines are left to the
    // row-count checks.
    if (!move || !line) continue;
    const std::string at = row_label(m.blkodu) + " · satır " + std::to_string(m.blfhkodu);
    const double fiyat = line->get("KPB_KDV_HARICFY");
    // With 0 here, a price of 12.5 and a quantity of 3, the move should carry 37.5; with 36 here
    // it should carry 36, whatever the price says.
    const double ind = line->get("KPB_IND_TUTAR");
    // The move takes the line's net amount, else unit price x quantity.
    const double tutar = ind != 0.0 ? ind : util::round_to(fiyat * line->get("MIKTARI"), 6);
    g.compare("STOKHR", "MIKTAR_2", line->get("MIKTARI"), move->get("MIKTAR_2"), at);
    g.compare("STOKHR", "KPB_FIYATI", fiyat, move->get("KPB_FIYATI"), at + " · = KPB_KDV_HARICFY");
    g.compare("STOKHR", "KPB_CFYT_M", fiyat, move->get("KPB_CFYT_M"), at + " · = KPB_KDV_HARICFY");
    g.compare("STOKHR", "KPB_TUTARI", tutar, move->get("KPB_TUTARI"), at + " · = KPB_IND_TUTAR");
    g.compare("STOKHR", "KPB_CTUT", tutar, move->get("KPB_CTUT"), at + " · = KPB_IND_TUTAR");
  }
}

// The start of the tag picks the column: FTO_ rows must carry the grand total in KPB_BTUT, FTK_
// rows in KPB_ATUT, and rows with other tags are not compared. Each KASAHR row must carry it in
// KPB_GLTUT.
void account_rows(Group& g, const InvoiceSnapshot& s) {
  const double genel = s.toplam_genel;
  for (const AmountRow& c : s.amounts.carihr) {
    if (c.tag.rfind("FTO_", 0) == 0)
      g.compare("CARIHR", "KPB_BTUT", genel, c.get("KPB_BTUT"), row_label(c.blkodu) + " · borç = genel toplam");
    else if (c.tag.rfind("FTK_", 0) == 0)
      g.compare("CARIHR", "KPB_ATUT", genel, c.get("KPB_ATUT"),
                row_label(c.blkodu) + " · tahsilat = genel toplam");
  }
  for (const AmountRow& k : s.amounts.kasahr)
    g.compare("KASAHR", "KPB_GLTUT", genel, k.get("KPB_GLTUT"), row_label(k.blkodu) + " · kasa = genel toplam");
}

}  // namespace

// Adds to the checks already in `r` and then recomputes `ok` over the whole list, so a check that
// failed earlier keeps the result failed. The groups are flushed in the order the report shows
// them.
void add_amount_checks(TransferVerifyResult& r, const InvoiceSnapshot& snap,
                       const archive::WrittenAmounts& written) {
  Group trail("İzdeki tutarlar", "izde yazılan değerler");
  against_trail(trail, snap, written);
  Group header("Başlık toplamları", "satırlardan hesaplanan", SUM_TOL);
  header_from_lines(header, snap);
  Group lines("Satır tutarları", "satır içi kopyalar aynı");
  within_lines(lines, snap);
  Group moves("Stok hareketi tutarları", "fatura satırıyla aynı");
  moves_from_lines(moves, snap);
  Group accounts("Cari/kasa tutarları", "genel toplam");
  account_rows(accounts, snap);
  for (const Group* g : {&trail, &header, &lines, &moves, &accounts}) g->flush(r.checks);
  r.ok = r.fail_count() == 0;
}

}  // namespace qorvel::invoice
