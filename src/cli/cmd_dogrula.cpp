// `qorvel-cli dogrula`: the written invoices read back from the ERP and
// checked against their trails, a month's or those of the keys given.
#include <algorithm>
#include <regex>
#include <set>

#include "archive/invoice_trail.h"
#include "cli/args.h"
#include "cli/output.h"
#include "cli/subcommand.h"
#include "invoice/transfer_verify.h"
#include "util/clock.h"

namespace qorvel::cli {

namespace {

using invoice::TransferVerifyResult;

// Live trails of the keys, first found first; the keys without one in `rest`.
std::vector<archive::InvoiceTrail> trails_of(const std::vector<archive::InvoiceTrail>& all,
                                             const std::vector<long long>& keys, std::vector<int64_t>& rest) {
  // Each key is searched on its own, so a key given twice yields its trail twice. An undone trail
  // never matches: a key whose trails are all undone ends in `rest`, the same as a key with no
  // trail at all.
  std::vector<archive::InvoiceTrail> out;
  for (long long k : keys) {
    auto it = std::find_if(all.begin(), all.end(), [k](const auto& t) { return !t.undone && t.blftkodu == k; });
    if (it == all.end()) {
      rest.push_back(k);
    } else {
      out.push_back(*it);
    }
  }
  return out;
}

// With no keys the trails of one month decide what is checked. With keys the trail list is read
// without a month, so an invoice is found whenever it was written.
std::vector<TransferVerifyResult> verify(db::ErpClient& erp, const archive::RecordFolders& folders, const Args& a) {
  const archive::TrailStore store(folders);
  const std::vector<long long> keys = keys_of_words(a.words(), "BLFTKODU");
  if (keys.empty()) {
    const std::string month = a.value("--ay").value_or(util::month_key(util::system_clock().now()));
    auto trails = store.list_trails(month);
    // Undone trails are dropped here because this path takes the month's list whole; the keyed
    // path leaves them out inside trails_of().
    std::erase_if(trails, [](const auto& t) { return t.undone; });
    return invoice::verify_trails(erp, trails);
  }
  std::vector<int64_t> rest;
  // trails_of() fills `rest` while this statement runs, so the keys without a live trail can only
  // be checked afterwards. The results therefore come in two groups, keys with a trail and then
  // the others, not in the order typed: for 5 7 9 with no trail for 7, the trails passed are those
  // of 5 and 9, and 7 follows.
  auto results = invoice::verify_trails(erp, trails_of(store.list_trails(), keys, rest));
  for (auto& r : invoice::verify_blftkodlari(erp, rest)) results.push_back(std::move(r));
  return results;
}

void print(std::ostream& out, const std::vector<TransferVerifyResult>& results, bool json) {
  if (!json) {
    for (const auto& r : results) {
      out << "BLFTKODU " << r.blftkodu << ": " << (r.ok ? "tamam" : "uyumsuz") << " · " << r.summary_line() << "\n";
      // The text form names only the failed checks under an invoice; the JSON form below carries
      // every check, passed or not, and the error field as well.
      for (const auto& c : r.checks)
        if (!c.ok) out << "  ✗ " << c.name << ": beklenen " << c.expected << ", bulunan " << c.actual
                       << (c.detail.empty() ? "" : " (" + c.detail + ")") << "\n";
    }
    return;
  }
  // Made an array from the start, so that no results print as [] and not as null.
  Json list = Json::array();
  for (const auto& r : results) {
    Json checks = Json::array();
    for (const auto& c : r.checks)
      checks.push_back({{"ad", c.name}, {"tamam", c.ok}, {"beklenen", c.expected}, {"bulunan", c.actual},
                        {"ayrinti", c.detail}});
    list.push_back({{"blftkodu", r.blftkodu}, {"fatura_no", r.fatura_no}, {"tamam", r.ok}, {"ozet", r.summary_line()},
                    {"hata", r.error}, {"kontroller", checks}});
  }
  print_json(out, list);
}

int dogrula(Context& ctx, const std::vector<std::string>& argv) {
  const Args a(argv, {{"--json"}, {"--ay"}, true});
  if (a.value("--ay") && !a.words().empty()) throw CliError(kUsage, "--ay ile BLFTKODU birlikte verilemez.");
  // regex_match must cover the whole value: 2026-05 passes, 2026-5, 2026-13 and 2026-05-01 do not.
  // This and the check above run before the settings are read, so a mistyped call ends without
  // touching a database.
  if (auto ay = a.value("--ay"); ay && !std::regex_match(*ay, std::regex("[0-9]{4}-(0[1-9]|1[0-2])")))
    throw CliError(kUsage, "--ay YYYY-AA biçiminde olmalı: " + *ay);
  const Settings s = load_settings(ctx);
  auto erp = erp_client(s);
  // One connection is opened and closed first, so that an ERP that cannot be reached ends the
  // command with kUnreachable before any invoice is checked.
  reach("ERP veritabanına bağlanılamadı", [&] { erp->connect()->close(); });
  const auto results = verify(*erp, ctx.folders, a);
  print(ctx.out, results, a.has("--json"));
  const auto bad = std::count_if(results.begin(), results.end(), [](const auto& r) { return !r.ok; });
  // The totals go to standard error, which keeps standard output pure JSON under --json. With
  // nothing to check the count of bad ones is 0 and the exit code is kDone.
  ctx.err << results.size() << " fatura denetlendi, " << bad << " uyumsuz.\n";
  return bad == 0 ? kDone : kRefused;
}

}  // namespace

Subcommand dogrula_command() {
  return {"dogrula", "yazılan faturaları ERP'den okuyup izleriyle karşılaştırır",
          "Kullanım: qorvel-cli dogrula [--ay YYYY-AA | BLFTKODU...] [--json]\n"
          "\n"
          "Programın yazdığı faturaları ERP'den geri okur ve fatura izleriyle\n"
          "(başlık, satırlar, stok, cari ve kasa hareketleri) karşılaştırır.\n"
          "Verilmezse bu ayın faturaları denetlenir. Uyumsuzluk varsa çıkış kodu 1.\n"
          "\n"
          "  --ay YYYY-AA   o ayın faturaları\n"
          "  BLFTKODU...    yalnız bu faturalar\n"
          "  --json         sonucu JSON dizisi olarak yazar\n"
          "\n"
          "Örnek:\n"
          "  qorvel-cli dogrula --ay 2026-05\n",
          dogrula};
}

}  // namespace qorvel::cli
