// `qorvel-cli gunsonu`: the end-of-day reconciliation of a day, as text, JSON or CSV.
#include "cli/args.h"
#include "cli/output.h"
#include "cli/subcommand.h"
#include "report/gunsonu.h"
#include "report/gunsonu_export.h"

namespace qorvel::cli {

namespace {

int gunsonu(Context& ctx, const std::vector<std::string>& argv) {
  const Args a(argv, {{"--json", "--csv"}, {"--tarih", "--sube"}, false});
  // One output form at a time; the chain at the end would otherwise let --json win silently.
  if (a.has("--json") && a.has("--csv")) throw CliError(kUsage, "--json ve --csv birlikte kullanılamaz.");
  const auto tarih = a.value("--tarih");
  if (!tarih) throw CliError(kUsage, "--tarih YYYY-AA-GG gerekli.");
  report::GunSonuQuery q;
  // An error from building the query is put down to the arguments and becomes kUsage. It happens
  // before the settings are loaded, and `q` is declared outside the block so that it outlives it.
  try {
    q = report::make_query(*tarih, "", a.value("--sube"));
  } catch (const std::exception& e) {
    throw CliError(kUsage, e.what());
  }
  const Settings s = load_settings(ctx);
  auto pending = bekleme_client(s);
  auto erp = erp_client(s);
  // Both clients are only lent to the report as raw pointers and stay owned here. A standard
  // exception while it is built, other than a CliError, ends as kUnreachable.
  const report::GunSonu g =
      reach("Gün sonu okunamadı", [&] { return report::build_gunsonu({pending.get(), erp.get(), ctx.folders}, q); });
  if (a.has("--json"))
    print_json(ctx.out, report::gunsonu_json(g));
  else if (a.has("--csv"))
    ctx.out << report::gunsonu_csv(g);
  else
    ctx.out << report::gunsonu_text(g);
  // The exit code is taken from the report itself, so it is the same for text, JSON and CSV.
  return report::gunsonu_exit_code(g);
}

}  // namespace

Subcommand gunsonu_command() {
  return {"gunsonu", "günün satışlarını faturalarla karşılaştırır",
          "Kullanım: qorvel-cli gunsonu --tarih YYYY-AA-GG [--sube KOD] [--json | --csv]\n"
          "\n"
          "Günün her satışının durumu (faturalandı, kısmi, beklemede, elle silindi,\n"
          "faturalı ama beklemede, iki faturada, faturası geri alındı / silindi,\n"
          "izi yok, yarım kalmış), şube, ödeme, KDV oranı ve kaydedene göre toplamlar\n"
          "ve dikkat gerektirenler. Çıkış kodu 0: dikkat gerektiren yok; 1: var.\n"
          "\n"
          "Örnek:\n"
          "  qorvel-cli gunsonu --tarih 2026-05-26 --sube TRG --csv > gun.csv\n",
          gunsonu};
}

}  // namespace qorvel::cli
