// `qorvel-cli liste`: the pending list as the window shows it, narrowed by a
// branch or recorders given here instead of the settings' own filter.
#include "cli/args.h"
#include "cli/output.h"
#include "cli/subcommand.h"
#include "db/bekleme_filter.h"
#include "transfer/pending_state.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::cli {

namespace {

// The active source's filter replaced in memory; the file stays as it is.
void narrow(Settings& s, const std::optional<std::string>& sube, const std::optional<std::string>& kaydeden) {
  // Without either option the settings' own filter stays untouched.
  if (!sube && !kaydeden) return;
  if (sube && kaydeden) throw CliError(kUsage, "--sube ile --kaydeden birlikte verilemez.");
  const bool firebird = s.dbf.bekleme_source() == "firebird";
  // Generic because the two sources keep their filters in sections of their own. The branch code
  // is trimmed, the recorder list is passed on as typed.
  auto apply = [&](auto& section) {
    if (sube) section.sube_kodu = util::trim(*sube);
    if (kaydeden) section.kaydeden_filter = *kaydeden;
  };
  if (firebird && s.dbf.firebird) apply(*s.dbf.firebird);
  if (!firebird && s.dbf.sql) apply(*s.dbf.sql);
  // The mode is written into the raw JSON, which may be absent or not an object. It is made an
  // object first, since a string key on an array or a plain value would throw.
  if (!s.dbf.raw || !s.dbf.raw->is_object()) s.dbf.raw = Json::object();
  (*s.dbf.raw)["bekleme_filter_mode"] = sube ? "sube" : "kaydeden";
}

// The CSV heading. The order must follow cells(), because the two are matched by position only.
const char* const kColumns[] = {"blkodu", "bekleme_adi", "carikodu", "unvani", "toplam", "sube_kodu", "durum"};

std::vector<std::string> cells(const db::BeklemeRow& r) {
  return {std::to_string(r.blkodu), util::trim(r.bekleme_adi), r.carikodu, r.unvani, util::format_money(r.toplam),
          r.sube_kodu, transfer::durum_text(r)};
}

// JSON wins over CSV if both are set, though liste() refuses that pair. Its total is a number and
// it adds `faturali`; the two line forms carry the total as formatted text. Only CSV gets a
// heading.
void print(std::ostream& out, const std::vector<const db::BeklemeRow*>& rows, bool json, bool csv) {
  if (json) {
    Json list = Json::array();
    for (const auto* r : rows)
      list.push_back({{"blkodu", r->blkodu}, {"bekleme_adi", util::trim(r->bekleme_adi)}, {"carikodu", r->carikodu},
                      {"unvani", r->unvani}, {"toplam", money_value(r->toplam)}, {"sube_kodu", r->sube_kodu},
                      {"durum", transfer::durum_text(*r)}, {"faturali", transfer::is_invoiced(*r)}});
    print_json(out, list);
    return;
  }
  const std::string sep = csv ? "," : "\t";
  if (csv) {
    std::vector<std::string> head(std::begin(kColumns), std::end(kColumns));
    out << util::join(head, sep) << "\n";
  }
  for (const auto* r : rows) {
    std::vector<std::string> c = cells(*r);
    // CSV quotes a field and so keeps its content. The tab form has no quoting, so tabs and line
    // feeds become spaces: a name "a\tb" is written "a b" and the record keeps its seven columns
    // on one line.
    for (auto& field : c) field = csv ? csv_field(field) : util::replace_all(util::replace_all(field, "\t", " "), "\n", " ");
    out << util::join(c, sep) << "\n";
  }
}

int liste(Context& ctx, const std::vector<std::string>& argv) {
  const Args a(argv, {{"--json", "--csv", "--tumu"}, {"--sube", "--kaydeden", "--ara"}, false});
  if (a.has("--json") && a.has("--csv")) throw CliError(kUsage, "--json ile --csv birlikte verilemez.");
  Settings s = load_settings(ctx);
  // Must come before the recorder check and before the client is made, since both work from the
  // settings it changes.
  narrow(s, a.value("--sube"), a.value("--kaydeden"));
  if (db::needs_kaydeden_prompt(s.dbf))
    throw CliError(kUsage, "Kaydeden filtresi boş: --kaydeden AD verin veya ayar dosyasında tanımlayın.");
  auto client = bekleme_client(s);
  const auto rows = reach("Bekleme listesi alınamadı", [&] { return client->list_bekleme(); });
  // The last argument is true unless --tumu was given; it hides the records already transferred.
  // Without --ara the search text is empty.
  const transfer::FilterResult shown = transfer::filter_rows(rows, a.value("--ara").value_or(""), !a.has("--tumu"));
  std::vector<const db::BeklemeRow*> picked;
  // The filter returns positions in `rows`, and `picked` points into that vector. It must stay
  // alive and unchanged until print() is done.
  for (size_t i : shown.shown) picked.push_back(&rows[i]);
  print(ctx.out, picked, a.has("--json"), a.has("--csv"));
  // The label goes to standard error so that redirected CSV or JSON holds records only.
  ctx.err << shown.label << "\n";
  return kDone;
}

}  // namespace

Subcommand liste_command() {
  return {"liste", "bekleme listesini pencerede göründüğü gibi yazar",
          "Kullanım: qorvel-cli liste [--sube KOD | --kaydeden AD] [--ara METİN] [--tumu]\n"
          "                          [--json | --csv]\n"
          "\n"
          "Bekleme listesini pencerenin gösterdiği gibi yazar: her kayıt bir satır\n"
          "(BLKODU, bekleme adı, cari, ünvan, toplam, şube, durum; sekmeyle ayrılmış).\n"
          "\n"
          "  --sube KOD      ayarlardaki filtre yerine bu şubenin kayıtları\n"
          "  --kaydeden AD   ayarlardaki filtre yerine bu kaydedenlerin kayıtları (virgülle)\n"
          "  --ara METİN     BLKODU, ad, cari, ünvan, not veya fatura numarasında arar\n"
          "  --tumu          aktarılmış kayıtları da gösterir (pencerede gizlidir)\n"
          "  --json          JSON dizisi olarak yazar\n"
          "  --csv           başlık satırıyla CSV olarak yazar\n"
          "\n"
          "Örnek:\n"
          "  qorvel-cli liste --sube TRG --ara elma --csv > bekleyenler.csv\n",
          liste};
}

}  // namespace qorvel::cli
