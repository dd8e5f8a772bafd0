/*
 * Compares the quantities that product lines ask for with the stock on hand and lists what falls
 * short. Each line is resolved to a stock card and demand is summed per card, then the stock of
 * those cards is fetched in one call. Lines that resolve to no card go into the result at once,
 * ahead of the real shortages. shortage_match_keys turns that result into codes, which
 * product_has_shortage uses to mark the affected products.
 */
#include "invoice/stok_kontrol.h"

#include <map>

#include "db/stok_resolve.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

struct Demand {
  StokYetersizlik info;  // code, name and barcode fixed by the first product of the card
  double istenen = 0.0;
};

std::string first_of(const std::string& a, const std::string& b) { return util::trim(a.empty() ? b : a); }

}  // namespace

StokTalep stok_talep(const parser::BeklemeProduct& p) {
  return {p.lookup_code(), p.stok_kodu, p.stok_adi, p.barkodu, p.miktari};
}

std::vector<StokYetersizlik> check_stok_yeterli(db::ErpClient& client, db::Connection& con,
                                                const std::vector<parser::BeklemeProduct>& products) {
  std::vector<StokTalep> lines;
  for (const parser::BeklemeProduct& p : products) lines.push_back(stok_talep(p));
  return check_stok_yeterli(client, con, lines);
}

std::vector<StokYetersizlik> check_stok_yeterli(db::ErpClient& client, db::Connection& con,
                                                const std::vector<StokTalep>& lines) {
  std::vector<StokYetersizlik> unresolved;
  std::vector<int64_t> order;
  std::map<int64_t, Demand> demand;
  for (const StokTalep& p : lines) {
    std::string lookup = util::trim(p.lookup_code);
    // Without a lookup code no card is searched for; the whole quantity is reported against zero
    // stock.
    if (lookup.empty()) {
      unresolved.push_back({util::trim(p.stok_kodu), util::trim(p.stok_adi), p.miktar, 0.0, util::trim(p.barkodu)});
      continue;
    }
    db::StokMatch m = db::resolve_product_stok(client, con, {p.barkodu, p.stok_kodu, p.stok_adi}, false);
    if (!m.found()) {
      unresolved.push_back({m.stok_kodu.empty() ? lookup : m.stok_kodu, first_of(m.stok_adi, p.stok_adi), p.miktar,
                            0.0, first_of(util::trim(p.barkodu), m.barkodu)});
      continue;
    }
    // Demand is grouped by card, not by line: lines of 3 and 4 on a card with 5 on hand are short
    // together, though each would pass alone.
    auto [it, fresh] = demand.try_emplace(*m.blkodu);
    if (fresh) {
      // The map sorts by card key, so the order of first appearance is kept separately.
      order.push_back(*m.blkodu);
      it->second.info = {m.stok_kodu, first_of(m.stok_adi, p.stok_adi), 0.0, 0.0,
                         first_of(util::trim(p.barkodu), m.barkodu)};
    }
    it->second.istenen += p.miktar;
  }
  if (order.empty()) return unresolved;
  std::map<int64_t, double> kalan = db::get_stok_kalan_map(client, con, order);
  for (int64_t key : order) {
    Demand& d = demand[key];
    auto on_hand = kalan.find(key);
    // A card without a stock figure counts as having none on hand.
    double have = on_hand == kalan.end() ? 0.0 : on_hand->second;
    // The margin keeps rounding left by summing doubles from showing as a shortage.
    if (d.istenen - have > 0.000001) {
      d.info.istenen = d.istenen;
      d.info.kalan = have;
      unresolved.push_back(d.info);
    }
  }
  return unresolved;
}

std::set<std::string> shortage_match_keys(const std::vector<StokYetersizlik>& shortages) {
  std::set<std::string> keys;
  // Empty codes are left out, or products lacking a code would match each other.
  for (const StokYetersizlik& s : shortages)
    for (const std::string& k : {util::trim(s.stok_kodu), util::trim(s.barkod)})
      if (!k.empty()) keys.insert(k);
  return keys;
}

// One shared code is enough, so a product can match by barcode even when its stock code differs.
bool product_has_shortage(const StokTalep& product, const std::set<std::string>& keys) {
  if (keys.empty()) return false;
  for (const std::string& k :
       {util::trim(product.stok_kodu), util::trim(product.barkodu), util::trim(product.lookup_code)})
    if (!k.empty() && keys.count(k)) return true;
  return false;
}

bool product_has_shortage(const parser::BeklemeProduct& product, const std::set<std::string>& keys) {
  return product_has_shortage(stok_talep(product), keys);
}

std::string stok_qty_text(double v) { return util::format_qty(v); }

}  // namespace qorvel::invoice
