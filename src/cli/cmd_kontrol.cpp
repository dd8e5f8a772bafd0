// `qorvel-cli kontrol`: the database check's report.
#include "cli/args.h"
#include "cli/output.h"
#include "cli/subcommand.h"
#include "db/probe.h"

namespace qorvel::cli {

namespace {

// Unlike the other commands this one does not go through load_settings(), whose usage errors would
// end it before a report exists. The probe gets the surroundings instead, and its result is
// printed whether it is good or bad.
int kontrol(Context& ctx, const std::vector<std::string>& argv) {
  const Args a(argv, {{"--json"}, {}, false});
  db::ProbeContext probe;
  probe.env = ctx.env;
  probe.folders = ctx.folders;
  const db::DbProbeResult r = db::probe_database(probe);
  if (a.has("--json")) {
    // A count that was not obtained is written as null, which keeps it apart from a list that was
    // read and held 0 records.
    print_json(ctx.out, {{"tamam", r.ok},
                         {"kayit_sayisi", r.record_count ? Json(*r.record_count) : Json(nullptr)},
                         {"hata", r.error},
                         {"satirlar", r.lines}});
  } else {
    ctx.out << r.as_text() << "\n";
  }
  return r.ok ? kDone : kUnreachable;
}

}  // namespace

Subcommand kontrol_command() {
  return {"kontrol", "veritabanı kontrolünün raporunu yazar",
          "Kullanım: qorvel-cli kontrol [--json]\n"
          "\n"
          "Penceredeki «DB kontrol» raporu: kullanılan ayar dosyası, ayarların özeti,\n"
          "bekleme listesinin okunup okunamadığı ve yerel kayıtların yeri.\n"
          "Bekleme listesi okunamazsa çıkış kodu 3.\n"
          "\n"
          "Örnek:\n"
          "  qorvel-cli --ayarlar /etc/qorvel/db.settings.json kontrol\n",
          kontrol};
}

}  // namespace qorvel::cli
