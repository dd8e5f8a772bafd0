/*
 * Turns the facts read for a range of days into one report per sale. gather groups the records by
 * sale key; report_of then decides the state, fills in names and amounts and compares the totals;
 * reconcile leaves out other branches, adds up the rest and sorts last. The buckets hold pointers
 * into the DayFacts, which must stay alive and unchanged until the report is built. Where several
 * records could speak for a sale, front() picks by the order in which the facts list them.
 */
#include "report/reconcile.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "util/numbers.h"
#include "util/text.h"
#include "util/time_text.h"

namespace qorvel::report {

namespace {

// Everything read about one sale.
struct Bucket {
  const SaleRecord* pending = nullptr;
  std::vector<const ArchivedSale*> copies;
  std::vector<const archive::InvoiceTrail*> trails;
  std::vector<const archive::PartialTransferEvent*> partials;
  std::vector<const archive::TransferLogEntry*> logs;
  std::vector<const transfer::JournalEntry*> journal;
  std::vector<const ErpInvoice*> invoices;

  // The sale's own record: pending as it stands, else its newest archive copy.
  const SaleRecord* record() const {
    if (pending) return pending;
    const ArchivedSale* newest = newest_copy();
    return newest ? &newest->record : nullptr;
  }
  // Times compare as text; of copies with equal times the first one stays.
  const ArchivedSale* newest_copy() const {
    const ArchivedSale* best = nullptr;
    for (const auto* c : copies)
      if (!best || c->deleted_at > best->deleted_at) best = c;
    return best;
  }
};

using Buckets = std::map<int64_t, Bucket>;

// Indexing creates the bucket on first sight, so a sale known only from a log or journal entry is
// still reported. A trail, journal entry or invoice that covers several sales goes into the bucket
// of each.
Buckets gather(const DayFacts& f) {
  Buckets b;
  for (const auto& r : f.pending) b[r.blkodu].pending = &r;
  for (const auto& a : f.archived) b[a.record.blkodu].copies.push_back(&a);
  for (const auto& t : f.trails)
    for (int64_t k : t.all_bekleme_blkodlari()) b[k].trails.push_back(&t);
  for (const auto& p : f.partials) b[p.bekleme_blkodu].partials.push_back(&p);
  for (const auto& l : f.logs)
    if (l.bekleme_blkodu > 0) b[l.bekleme_blkodu].logs.push_back(&l);
  for (const auto& j : f.journal)
    for (int64_t k : j.bekleme) b[k].journal.push_back(&j);
  for (const auto& inv : f.invoices)
    for (const auto& [sale, lines] : inv.sales) b[sale].invoices.push_back(&inv);
  // sale_record gives key 0 when BLKODU is missing or unreadable; such records would otherwise
  // merge into one false sale.
  b.erase(0);
  return b;
}

// An undone trail vouches for nothing. A trail without a number matches on blftkodu alone; with
// one, both must agree, so the same key under another number counts as unknown.
bool trail_knows(const Bucket& b, const ErpInvoice& inv) {
  return std::any_of(b.trails.begin(), b.trails.end(), [&](const archive::InvoiceTrail* t) {
    return !t->undone && t->blftkodu == inv.blftkodu && (t->fatura_no.empty() || t->fatura_no == inv.fatura_no);
  });
}

// The invoices that took only some of the sale's products. decide sets them apart, so that several
// partial invoices are not mistaken for double invoicing.
std::set<int64_t> partial_invoices(const Bucket& b) {
  std::set<int64_t> keys;
  for (const auto* p : b.partials) keys.insert(p->blftkodu);
  return keys;
}

std::vector<const ErpInvoice*> live_of(const Bucket& b) {
  std::vector<const ErpInvoice*> out;
  for (const auto* inv : b.invoices)
    if (inv->live()) out.push_back(inv);
  return out;
}

// An invoice without a number is listed by its blftkodu.
std::string numbers_of(const std::vector<const ErpInvoice*>& invoices) {
  std::vector<std::string> nos;
  for (const auto* inv : invoices) nos.push_back(inv->fatura_no.empty() ? std::to_string(inv->blftkodu) : inv->fatura_no);
  return util::join(nos, ", ");
}

struct Decision {
  SaleState state;
  std::string aciklama;
};

// Why a sale that is gone from the pending list has no live invoice.
Decision lost_invoice(const Bucket& b) {
  // decide comes here only without a live invoice, so the front one is cancelled or deleted. A
  // trail speaks only when no invoice was read, and an archive copy only when there is no trail
  // either.
  if (!b.invoices.empty()) {
    const ErpInvoice* inv = b.invoices.front();
    return {SaleState::geri_alindi, "Fatura " + inv->fatura_no + (inv->iptal ? " iptal edilmiş." : " silinmiş.")};
  }
  if (!b.trails.empty()) {
    const archive::InvoiceTrail* t = b.trails.front();
    return {SaleState::geri_alindi,
            "Fatura " + t->fatura_no + (t->undone ? " geri alındı." : " Wolvox'ta bulunamadı (elle silinmiş).")};
  }
  if (const ArchivedSale* c = b.newest_copy())
    return {SaleState::elle_silindi, util::display_timestamp(c->deleted_at) + " tarihinde " + (c->deleted_by.empty() ? "?" : c->deleted_by) +
                                         " tarafından silindi."};
  // The same state as a removal with a copy, but report_of flags this one for attention because
  // copies is empty.
  return {SaleState::elle_silindi, "Bekleme listesinde yok ve arşiv kopyası bulunamadı."};
}

// The order of the checks is their priority: the first match wins, and an unresolved journal entry
// outranks whatever the invoices say. Example: a pending sale is on live invoices 10 and 11, both
// with trails, and only 10 appears in a partial transfer. whole is then {11}, so the state is
// faturali_beklemede and not kismi; had both been partial, whole would be empty and the state
// kismi.
Decision decide(const Bucket& b) {
  if (!b.journal.empty()) {
    const auto* j = b.journal.front();
    return {SaleState::yarim_kalmis, "Fatura " + j->fatura_no +
                                         " aktarımı tamamlanmadı; program yeniden açıldığında sonuçlandırılır."};
  }
  const std::vector<const ErpInvoice*> live = live_of(b);
  const std::set<int64_t> partial = partial_invoices(b);
  std::vector<const ErpInvoice*> whole;
  for (const auto* inv : live)
    if (!partial.count(inv->blftkodu)) whole.push_back(inv);
  if (whole.size() >= 2) return {SaleState::iki_faturada, "Canlı faturalar: " + numbers_of(whole) + "."};
  // One live invoice without a matching trail is enough, whether the sale is pending or not;
  // partial invoices are checked too.
  for (const auto* inv : live)
    if (!trail_knows(b, *inv))
      return {SaleState::izi_yok, "Fatura " + inv->fatura_no +
                                      " bu bilgisayarın izlerinde yok (başka bir iş istasyonu ya da silinmiş iz)."};
  if (b.pending) {
    if (!live.empty() && whole.empty()) return {SaleState::kismi, "Kalan ürünler beklemede."};
    if (!live.empty()) return {SaleState::faturali_beklemede, "Fatura " + numbers_of(live) + " var, kayıt hâlâ beklemede."};
    for (const auto* l : b.logs)
      if (l->is_failed()) return {SaleState::beklemede, "Son aktarım denemesi başarısız: " + l->message};
    return {SaleState::beklemede, ""};
  }
  // A sale used up by partial transfers ends here as well: whole is empty, but live is not.
  if (!live.empty()) return {SaleState::faturalandi, "Fatura " + numbers_of(live) + "."};
  return lost_invoice(b);
}

std::string invoice_state(const ErpInvoice& inv) {
  if (inv.live()) return "canlı";
  return inv.iptal ? "iptal" : "silinmiş";
}

// Compares as text, so the times must share one leading format; a blank one loses to any other.
std::string newest(std::initializer_list<std::string> times) {
  std::string best;
  for (const auto& t : times) best = std::max(best, t);
  return best;
}

// The sale's own record comes first. Without one the first invoice supplies the fields, except
// unvani, which then comes from a trail or stays blank.
void fill_parties(const Bucket& b, SaleReport& r) {
  const SaleRecord* rec = b.record();
  const ErpInvoice* inv = b.invoices.empty() ? nullptr : b.invoices.front();
  if (rec) {
    r.carikodu = rec->carikodu;
    r.unvani = rec->unvani;
    r.sube = rec->sube;
    r.kaydeden = rec->kaydeden;
  } else if (inv) {
    r.carikodu = inv->carikodu;
    r.sube = inv->sube;
    r.kaydeden = inv->kaydeden;
    if (!b.trails.empty()) r.unvani = b.trails.front()->unvani;
  }
  std::string when = rec ? rec->tarih : "";
  if (const ArchivedSale* c = b.newest_copy()) when = newest({when, c->deleted_at});
  for (const auto* i : b.invoices) when = newest({when, i->tarih});
  // "2026-12-18T14:05:09.123" becomes "2026-12-18 14:05:09"; a shorter text is kept whole.
  r.tarih = util::replace_all(when.substr(0, 19), "T", " ");
}

// Example: of a sale of 100, a partial transfer invoiced 60 and 40 is pending. satis_toplam = 60 +
// 40 = 100, kalan = 40, fatura_toplam = 60, and fark = 60 - (100 - 40) = 0.
void fill_amounts(const Bucket& b, SaleReport& r) {
  const SaleRecord* rec = b.record();
  for (const auto* inv : b.invoices) {
    // at() relies on gather having filed the invoice under this key, and on report_of setting
    // r.blkodu before the call.
    const InvoiceSaleLines& lines = inv->sales.at(r.blkodu);
    r.faturalar.push_back({inv->blftkodu, inv->fatura_no, invoice_state(*inv), lines.tutar, inv->kasa});
    if (inv->live()) r.fatura_toplam += lines.tutar;
  }
  double partial = 0.0;
  for (const auto* p : b.partials) partial += p->transferred_total;
  r.kalan = b.pending ? b.pending->toplam : 0.0;
  // Without a record the invoices are the only source, so the sale total equals the invoice total
  // and fark comes out as 0.
  r.satis_toplam = rec ? partial + rec->toplam : r.fatura_toplam;
  // A pending remainder's discount is not on any invoice yet.
  r.belge_iskonto = (rec && !b.pending) ? rec->belge_iskonto : 0.0;
  r.fatura_toplam = util::round_to(r.fatura_toplam, 2);
  r.satis_toplam = util::round_to(r.satis_toplam, 2);
  r.fark = util::round_to(r.fatura_toplam - (r.satis_toplam - r.kalan), 2);
  if (!b.trails.empty()) r.trail = b.trails.front()->path;
  if (const ArchivedSale* c = b.newest_copy()) r.archive_copy = c->path;
}

// Only in these two states should the live invoices match what has left the pending list; in the
// others a difference follows from the state itself.
bool totals_checked(SaleState s) { return s == SaleState::faturalandi || s == SaleState::kismi; }

SaleReport report_of(int64_t key, const Bucket& b) {
  SaleReport r;
  r.blkodu = key;
  Decision d = decide(b);
  r.state = d.state;
  r.aciklama = d.aciklama;
  fill_parties(b, r);
  fill_amounts(b, r);
  // A sale gone without an invoice and without a copy is lost.
  r.dikkat = needs_attention(r.state) || (r.state == SaleState::elle_silindi && b.copies.empty());
  // A document discount explains an equal fark: a sale of 90 after a discount of 10, invoiced at
  // 100, gives fark 10, and 10 - 10 = 0 raises nothing. Differences up to TOTAL_TOL pass as
  // rounding.
  if (totals_checked(r.state) && std::abs(r.fark - r.belge_iskonto) > TOTAL_TOL) {
    r.dikkat = true;
    r.aciklama += (r.aciklama.empty() ? "" : " ") + std::string("Tutar farkı: ") + util::format_money(r.fark) +
                  (r.belge_iskonto > 0 ? " (belge iskontosu " + util::format_money(r.belge_iskonto) + ")" : "") + ".";
  }
  return r;
}

// Rounding after each addition keeps floating-point residue from building up over many sales. New
// names go to the end; reconcile sorts the rows once all are in.
void add_row(std::vector<TotalRow>& rows, const std::string& name, double satis, double fatura) {
  auto it = std::find_if(rows.begin(), rows.end(), [&](const TotalRow& t) { return t.ad == name; });
  if (it == rows.end()) it = rows.insert(rows.end(), TotalRow{name, 0, 0.0, 0.0});
  it->adet += 1;
  it->satis = util::round_to(it->satis + satis, 2);
  it->fatura = util::round_to(it->fatura + fatura, 2);
}

std::string or_unknown(const std::string& s, const char* unknown) {
  const std::string t = util::trim(s);
  return t.empty() ? unknown : t;
}

// The payment and VAT tables count invoices and rates, not sales: a sale on two live invoices with
// two rates each adds 2 in all to the adet of by_odeme and 4 to that of by_kdv. Their satis stays
// 0, as a sale's total is not split that way.
void add_totals(GunSonu& g, const SaleReport& r, const Bucket& b) {
  add_row(g.by_sube, or_unknown(r.sube, "(şubesiz)"), r.satis_toplam, r.fatura_toplam);
  add_row(g.by_kaydeden, or_unknown(r.kaydeden, "(bilinmiyor)"), r.satis_toplam, r.fatura_toplam);
  for (const auto* inv : b.invoices) {
    if (!inv->live()) continue;
    const InvoiceSaleLines& lines = inv->sales.at(r.blkodu);
    add_row(g.by_odeme, inv->kasa ? "Kapalı — " + *inv->kasa : std::string("Açık"), 0.0, lines.tutar);
    for (const auto& [rate, amount] : lines.by_rate) add_row(g.by_kdv, "%" + util::format_qty(rate), 0.0, amount);
  }
  g.satis_toplam = util::round_to(g.satis_toplam + r.satis_toplam, 2);
  g.fatura_toplam = util::round_to(g.fatura_toplam + r.fatura_toplam, 2);
  g.belge_iskonto = util::round_to(g.belge_iskonto + r.belge_iskonto, 2);
  g.fark = util::round_to(g.fark + r.fark, 2);
  g.counts[r.state] += 1;
}

// Can be asked only after report_of, because the branch may come from an invoice when the sale has
// no record.
bool in_branch(const GunSonuQuery& q, const SaleReport& r) {
  return !q.sube || util::casefold_equal(util::trim(*q.sube), util::trim(r.sube));
}

bool by_name(const TotalRow& a, const TotalRow& b) { return a.ad < b.ad; }

}  // namespace

GunSonu reconcile(const DayFacts& facts) {
  GunSonu g;
  g.query = facts.query;
  const Buckets buckets = gather(facts);
  for (const auto& [key, bucket] : buckets) {
    SaleReport r = report_of(key, bucket);
    // Left out before add_totals, so the list and the totals cover the same sales.
    if (!in_branch(facts.query, r)) continue;
    add_totals(g, r, bucket);
    g.sales.push_back(std::move(r));
  }
  // false orders before true, so the negated flag brings the sales that need attention to the top;
  // the enum's order and then the key settle the rest.
  std::stable_sort(g.sales.begin(), g.sales.end(), [](const SaleReport& a, const SaleReport& b) {
    return std::tuple(!a.dikkat, a.state, a.blkodu) < std::tuple(!b.dikkat, b.state, b.blkodu);
  });
  // Runs after the sort so that the attention lines follow the order of the list.
  for (const auto& r : g.sales)
    if (r.dikkat)
      g.attention.push_back("BLKODU " + std::to_string(r.blkodu) + " — " + state_text(r.state) +
                            (r.aciklama.empty() ? "" : ": " + r.aciklama));
  for (auto* rows : {&g.by_sube, &g.by_odeme, &g.by_kdv, &g.by_kaydeden}) std::sort(rows->begin(), rows->end(), by_name);
  return g;
}

}  // namespace qorvel::report
