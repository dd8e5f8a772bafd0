// `qorvel-cli aktar`: the window's transfer without the window. The records
// are read again and checked as for the preview, short-of-stock records are
// left out, and the one shared run claims, checks, invoices, archives, logs
// and reads back. A stop request ends the run between two records.
#include <memory>

#include "archive/interrupted_writes.h"
#include "cli/aktar_report.h"
#include "cli/args.h"
#include "cli/subcommand.h"
#include "db/bekleme_filter.h"
#include "transfer/archive_delete.h"
#include "transfer/candidates.h"
#include "transfer/draft_checks.h"
#include "transfer/erp_choice.h"
#include "transfer/pending_state.h"
#include "transfer/transfer_run.h"
#include "transfer/wolvox_runner.h"
#include "util/text.h"

namespace qorvel::cli {

namespace {

// The command line after its checks. kapali and kasa stay unset when not given, so that the
// settings can decide later.
struct AktarOptions {
  bool hepsi = false;
  std::vector<long long> keys;
  bool birlestir = false;
  std::optional<bool> kapali;
  std::optional<std::string> kasa;
  bool deneme = false;
  bool json = false;
  bool stok_de = false;
  bool tamamla = false;
};

AktarOptions parse(const std::vector<std::string>& argv) {
  const Args a(argv, {{"--hepsi", "--birlestir", "--kapali", "--acik", "--deneme", "--json", "--stok-yetersiz-de-aktar",
                       "--tamamla"},
                      {"--kasa"},
                      true});
  AktarOptions o;
  o.hepsi = a.has("--hepsi");
  o.keys = keys_of_words(a.words(), "BLKODU");
  // Both sides are equal when --hepsi comes together with keys, or when neither is given; each is
  // an error. With keys 1201 and no --hepsi it compares false with true and passes.
  if (o.hepsi == !o.keys.empty()) throw CliError(kUsage, "Ya --hepsi ya da en az bir BLKODU verin (ikisi birden değil).");
  if (a.has("--kapali") && a.has("--acik")) throw CliError(kUsage, "--kapali ile --acik birlikte verilemez.");
  if (a.has("--kapali")) o.kapali = true;
  if (a.has("--acik")) o.kapali = false;
  o.kasa = a.value("--kasa");
  // An unset kapali does not equal false, so --kasa alone passes and only an explicit --acik
  // conflicts with it.
  if (o.kasa && o.kapali == false) throw CliError(kUsage, "--kasa yalnız kapalı faturada geçerli.");
  o.birlestir = a.has("--birlestir");
  o.deneme = a.has("--deneme");
  o.json = a.has("--json");
  o.stok_de = a.has("--stok-yetersiz-de-aktar");
  o.tamamla = a.has("--tamamla");
  return o;
}

// The records asked for, as the list shows them or by their keys alone.
std::vector<db::BeklemeRow> asked_rows(db::BeklemeClient& client, const Settings& s, const AktarOptions& o) {
  std::vector<db::BeklemeRow> rows;
  if (!o.hepsi) {
    for (long long k : o.keys) {
      // Named records carry just their key at this point; candidates() reads the remaining fields.
      // They do not go through the list, so the kaydeden filter is needed for --hepsi alone.
      rows.emplace_back();
      rows.back().blkodu = k;
    }
    return rows;
  }
  if (db::needs_kaydeden_prompt(s.dbf))
    throw CliError(kUsage, "Kaydeden filtresi boş: ayar dosyasında kaydeden_filter tanımlayın.");
  return reach("Bekleme listesi alınamadı", [&] { return client.list_bekleme(); });
}

// Re-read, candidate filter and merge check; skipped records go to the report.
std::vector<db::BeklemeRow> candidates(db::BeklemeClient& client, const std::vector<db::BeklemeRow>& rows,
                                       const AktarOptions& o, AktarReport& report) {
  // refresh_records puts a line in here for each record it cannot return, and each is reported as
  // refused.
  std::vector<std::string> gone;
  const auto fresh = reach("Bekleme kaydı okunamadı", [&] { return transfer::refresh_records(client, rows, gone); });
  for (const auto& line : gone) report.add_line(line, "reddedildi", true);
  transfer::CandidateSplit split = transfer::filter_invoice_candidates(fresh);
  // Walks both lists side by side to find the row behind each skip line, which relies on the lines
  // being in the order of fresh. With rows 1, 2, 3 and a line for 2, row 1 does not match, row 2
  // does and advances k, and the loop ends. A line out of order would hold up the ones after it.
  for (size_t i = 0, k = 0; i < fresh.size() && k < split.skipped.size(); ++i) {
    if (split.skipped[k].rfind(transfer::blkodu_line(fresh[i].blkodu, ""), 0) != 0) continue;
    // A record the list already shows as invoiced is done, not refused.
    const bool done = transfer::is_invoiced(fresh[i]);
    report.add_line(split.skipped[k++], done ? "atlandi" : "reddedildi", !done);
  }
  // A merged invoice is all or nothing: when the customers differ or fewer than two records
  // remain, every remaining record is refused with the same reason and the empty result leaves
  // nothing to transfer. With valid already empty there is nobody to report this for.
  if (o.birlestir && !split.valid.empty()) {
    std::optional<std::string> why = transfer::merge_customer_error(split.valid);
    if (!why && split.valid.size() < 2) why = "Tek fatura için en az 2 uygun kayıt gerekir.";
    if (why) {
      for (const auto& r : split.valid)
        report.add_line(transfer::blkodu_line(r.blkodu, util::replace_all(*why, "\n", " ")), "reddedildi", true);
      return {};
    }
  }
  return split.valid;
}

// Records the stock on hand does not cover, left out when the stock check is on.
std::vector<db::BeklemeRow> stock_covered(db::ErpClient& erp, const Settings& s, std::vector<db::BeklemeRow> rows,
                                          const AktarOptions& o, AktarReport& report) {
  // The invoice section is optional, so it is tested before its flag is read.
  const bool check = s.dbf.invoice && s.dbf.invoice->stok_kontrol;
  // Returning early also spares the ERP connection when there is nothing to check.
  if (!check || o.stok_de || rows.empty()) return rows;
  const transfer::StockSplit split = reach("Stok kontrolü yapılamadı", [&] {
    auto con = erp.connect();
    // With --birlestir the split is told that the rows form one invoice. The connection is needed
    // for this check alone and closed before the result is used.
    auto out = transfer::split_by_stock(erp, *con, rows, o.birlestir);
    con->close();
    return out;
  });
  for (const auto& line : split.short_lines) report.add_line(line, "stok_yetersiz", true);
  return split.covered;
}

// The cash box of a closed invoice, in the ERP's own spelling when it has one.
std::optional<std::string> cash_box(db::ErpClient& erp, const Settings& s, const db::BeklemeRow& sample,
                                    const AktarOptions& o, bool kapali) {
  if (!kapali) return std::nullopt;
  // The name from the command line is trimmed, otherwise the settings supply one for the branch of
  // the sample row. The caller passes the first row, so its branch decides for the whole run.
  const std::string wanted = o.kasa ? util::trim(*o.kasa) : transfer::invoice_default_kasa(s.cfg.invoice, sample.sube_kodu);
  return reach("Kasa okunamadı", [&] {
    auto con = erp.connect();
    std::string resolved = erp.resolve_kasa_adi(*con, wanted);
    con->close();
    // A name the ERP cannot resolve is passed on as typed instead of being dropped.
    return resolved.empty() ? wanted : resolved;
  });
}

// What every ERP client of the command remembers; the numbers are kept for
// the next command unless nothing may be written.
struct SharedErpMemory {
  std::shared_ptr<db::ErpMemory> memory;
  std::string location;
  // A null client is ignored, which lets the runner's erp_client() be passed without a check.
  void share(db::ErpClient* c) const {
    if (c) c->share_memory(memory, location);
  }
};

SharedErpMemory erp_memory(const Context& ctx, const Settings& s, const AktarOptions& o) {
  // The second argument is false for --deneme, which must leave nothing behind.
  return {transfer::program_erp_memory(ctx.folders, !o.deneme), transfer::erp_location(s.cfg, s.dbf)};
}

// Builds the environment that connects the shared run to this command. Most callbacks capture ctx,
// s, memory or report by reference, so these must outlive the returned object; they do because
// aktar() holds them until the run is over. The backend, the folders and the --tamamla answer are
// captured by value. Both client factories attach the shared memory, so clients created later see
// what earlier ones learned.
transfer::RunEnv run_env(Context& ctx, const Settings& s, const transfer::ErpBackendChoice& backend,
                         db::BeklemeClient& client, const AktarOptions& o, const SharedErpMemory& memory,
                         AktarReport& report) {
  transfer::RunEnv env;
  env.bekleme = &client;
  env.folders = ctx.folders;
  env.make_runner = [&ctx, &s, &memory, backend, folders = ctx.folders] {
    auto runner = transfer::make_wolvox_runner(s.cfg, backend, folders, &ctx.err);
    memory.share(runner->erp_client());
    return runner;
  };
  env.erp_client = [&s, &memory] {
    auto erp = transfer::erp_client_or_raise(s.cfg, s.dbf);
    memory.share(erp.get());
    return erp;
  };
  // A failure to find the name does not stop the transfer; deleted_by then keeps its initial
  // value.
  try {
    env.deleted_by = transfer::deleted_by_name(s.cfg.invoice.kaydeden);
  } catch (...) {
  }
  env.diagnostics = &ctx.err;
  // True for the firebird backend alone.
  env.shared_transaction = backend.erp_backend == "firebird";
  // The run asks this itself, so a signal merely sets a state and does not break off a record
  // halfway.
  env.seams.stop_requested = [&ctx] { return ctx.stops.requested(); };
  env.seams.unit_done = [&report](const db::BeklemeRow& row, const transfer::UnitOutcome& u) {
    report.add_outcome(row, u);
  };
  // Stands in for the window's question about an already invoiced record: the option gives the
  // same answer for every one.
  env.seams.offer_finish = [tamamla = o.tamamla](const db::BeklemeRow&, const std::string&, size_t) { return tamamla; };
  env.seams.resolved = [&report](const std::vector<std::string>& lines) { report.add_resolved(lines); };
  env.seams.show_verify = [&report](const std::vector<invoice::TransferVerifyResult>& results) {
    // Successful results are filtered out, because a single mismatch line turns the exit code into
    // kRefused.
    std::vector<std::string> lines;
    for (const auto& r : results)
      if (!r.ok) lines.push_back(r.summary_line());
    report.add_mismatches(lines);
  };
  return env;
}

void add_progress(transfer::RunEnv& env, const std::shared_ptr<TerminalProgress>& bar) {
  // Each of the three callbacks holds its own share of the bar, so it stays alive when env is
  // moved into the run and the caller's pointer is gone.
  env.seams.progress_open = [bar](const std::string& title, int steps) { bar->open(title, steps); };
  env.seams.progress = [bar](int done, const std::string& text) { bar->update(done, text); };
  env.seams.progress_close = [bar] { bar->close(); };
}

// The drafts with their pre-flight findings; a failed check only says so.
void print_drafts(Context& ctx, db::ErpClient& erp, const Settings& s, const std::vector<db::BeklemeRow>& rows,
                  const AktarOptions& o, AktarReport& report) {
  // With --birlestir the rows are drafted together, so the number of drafts can differ from the
  // number of rows.
  std::vector<transfer::InvoiceDraft> drafts = transfer::drafts_for(rows, o.birlestir);
  try {
    // The checks are an extra: if they throw, the drafts are still reported, with the findings
    // gathered so far, and the exit code is not affected.
    transfer::add_preflight_warnings(erp, s.cfg, drafts);
  } catch (const std::exception& e) {
    ctx.err << "Ön kontrol atlandı: " << e.what() << "\n";
  }
  for (const auto& d : drafts) report.add_draft(d);
}

void transfer_records(Context& ctx, const Settings& s, const transfer::ErpBackendChoice& backend, db::BeklemeClient& client,
         const std::vector<db::BeklemeRow>& rows, const AktarOptions& o, const SharedErpMemory& memory, bool kapali,
         const std::optional<std::string>& kasa, AktarReport& report) {
  transfer::RunEnv env = run_env(ctx, s, backend, client, o, memory, report);
  add_progress(env, std::make_shared<TerminalProgress>(ctx.err));
  // Cleans up after earlier runs before this one writes files of its own. A dry run does not come
  // here and leaves such remains alone.
  archive::remove_interrupted_writes(ctx.folders);
  transfer::TransferRun run(std::move(env));
  if (!o.birlestir) {
    const transfer::BatchReport r = run.batch(rows, {}, kasa, kapali);
    // The batch works through the rows in order, so the untouched ones are at the end: with 5 rows
    // and 2 stopped, the fourth and fifth are reported as still waiting.
    if (r.tally.stopped > 0)
      report.stopped(std::vector<db::BeklemeRow>(rows.end() - r.tally.stopped, rows.end()));
    report.set_summary(r.summary);
    return;
  }
  report.set_summary(run.merged(rows, {}, kasa, kapali).summary);
}

// Runs the command in the order of what it costs: arguments and settings are checked before any
// client is made, then the records are narrowed down by candidates() and stock_covered(), and only
// what remains is drafted or transferred. Records dropped on the way are already in the report, so
// an empty list still ends in a regular report and exit code.
int aktar(Context& ctx, const std::vector<std::string>& argv) {
  const AktarOptions o = parse(argv);
  // Installed before the settings and connections, so a stop during the preparation is remembered
  // and found below before the first record is started.
  ctx.stops.catch_stops();
  AktarReport report(ctx.out, o.json);
  const Settings s = load_settings(ctx);
  if (!s.dbf.invoice_enabled)
    throw CliError(kUsage, "ERP aktarım özelliği henüz kapalı.\n"
                           "db.settings.json içinde \"invoice.enabled\": true yapınca açılacak.");
  const transfer::BackendChoice backend = transfer::require_erp_backend(s.cfg, s.dbf);
  if (!backend.choice) throw CliError(kUsage, backend.message);
  auto client = bekleme_client(s);
  auto erp = erp_client(s);
  const SharedErpMemory memory = erp_memory(ctx, s, o);
  memory.share(erp.get());
  // Not used again, but its scope matters: the result is held until the command returns, across
  // all the reads and the transfer.
  auto keeping = reach("Bekleme veritabanına bağlanılamadı", [&] { return client->keep_connection(); });
  std::vector<db::BeklemeRow> rows = candidates(*client, asked_rows(*client, s, o), o, report);
  rows = stock_covered(*erp, s, std::move(rows), o, report);
  const bool kapali = o.kapali.value_or(s.cfg.invoice.kapali_fatura);
  // front() needs a row, so the cash box is not looked up when every record was dropped. For an
  // open invoice it stays unset as well.
  const std::optional<std::string> kasa = rows.empty() ? std::nullopt : cash_box(*erp, s, rows.front(), o, kapali);
  report.set_run(o.deneme, o.birlestir, kapali, kasa);
  if (o.deneme) {
    print_drafts(ctx, *erp, s, rows, o, report);
  } else if (ctx.stops.requested()) {
    // The stop came before the transfer began, so all rows are reported as left pending and none
    // is claimed.
    report.stopped(rows);
  } else if (!rows.empty()) {
    transfer_records(ctx, s, *backend.choice, *client, rows, o, memory, kapali, kasa, report);
  }
  report.finish(ctx.err);
  return report.exit_code();
}

}  // namespace

// The option names in this help text are written out by hand, while parse() accepts what its own
// ArgSpec lists; a new option has to be added in both places.
Subcommand aktar_command() {
  return {"aktar", "bekleyen satışları ERP faturasına aktarır",
          "Kullanım: qorvel-cli aktar (--hepsi | BLKODU...) [--birlestir] [--kapali | --acik]\n"
          "                         [--kasa AD] [--deneme] [--json]\n"
          "                         [--stok-yetersiz-de-aktar] [--tamamla]\n"
          "\n"
          "Penceredeki aktarımın aynısı: her kayıt kilitlenir, yeniden okunur, ERP'de zaten\n"
          "faturalı mı diye bakılır, fatura yazılır, kayıt arşivlenip beklemeden silinir,\n"
          "log tutulur ve yazılan faturalar geri okunup denetlenir.\n"
          "\n"
          "  --hepsi                   listedeki tüm kayıtlar (ayarlardaki şube/kaydeden filtresiyle)\n"
          "  BLKODU...                 yalnız bu kayıtlar\n"
          "  --birlestir               tüm kayıtlar tek fatura (aynı cari kodu gerekir)\n"
          "  --kapali / --acik         kapalı (kasaya tahsilatlı) veya açık fatura;\n"
          "                            verilmezse ayarlardaki kapali_fatura\n"
          "  --kasa AD                 kapalı faturanın kasası (verilmezse ayarlardaki)\n"
          "  --deneme                  taslakları ve ön kontrol bulgularını yazar; hiçbir şey değişmez\n"
          "  --json                    sonucu tek bir JSON belgesi olarak yazar\n"
          "  --stok-yetersiz-de-aktar  stok kontrolü açıkken stoğu yetmeyen kayıtları da aktar\n"
          "  --tamamla                 ERP'de zaten faturalı kaydı arşivleyip beklemeden kaldır\n"
          "\n"
          "Her kayıt için standart çıktıya bir satır yazılır; hatalar standart hataya.\n"
          "SIGINT/SIGTERM işlenen kayıt bitince durdurur (çıkış kodu 4).\n"
          "\n"
          "Örnekler:\n"
          "  qorvel-cli aktar --hepsi --kapali\n"
          "  qorvel-cli aktar 1201 1202 --acik --deneme\n"
          "  qorvel-cli aktar --hepsi --json > sonuc.json\n",
          aktar};
}

}  // namespace qorvel::cli
