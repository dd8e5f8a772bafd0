/*
 * Carries the invoice and delete commands of the main window from click to result. An invoice
 * command re-reads the chosen records, filters them, builds drafts and shows the preview; once
 * confirmed, a timer starts the second half, which asks about stock and hands the rows to a
 * TransferRun. The run reports back through the callbacks set in run_env(). The steps of a command
 * share one client for the pending list, opened by command_client() and released by end_command().
 * At start the controller also resolves transfers left in the journal.
 */
#include "ui/transfer/transfer_controller.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <iostream>
#include <thread>

#include "archive/interrupted_writes.h"
#include "config/db_settings.h"
#include "invoice/number_warmup.h"
#include "transfer/candidates.h"
#include "transfer/journal.h"
#include "transfer/journal_resolve.h"
#include "transfer/transfer_run.h"
#include "ui/main/app.h"
#include "ui/transfer/invoice_preview_dialog.h"
#include "ui/main/pending_rows.h"
#include "ui/transfer/erp_choice.h"
#include "ui/transfer/progress_dialog.h"
#include "ui/prompt/prompter.h"
#include "ui/transfer/prepare_progress.h"
#include "ui/transfer/result_window.h"
#include "ui/dialogs/transfer_log_dialog.h"
#include "ui/transfer/verify_result_dialog.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

using transfer::products_of;

// Cash-box names into `out.first`; the default in `out.second` replaced by
// the ERP's own spelling when it has one. The connection is always closed.
void read_kasa_options(db::ErpClient& client,
                       std::pair<std::vector<std::string>, std::string>& out) {
  // The list is stored before the default is resolved, so a failure in the second step still
  // leaves the names in `out` for a caller that catches the exception, as kasa_worker() does.
  auto con = client.connect();
  try {
    out.first = client.list_kasa_adlari(con.get());
    std::string resolved = client.resolve_kasa_adi(*con, out.second);
    if (!resolved.empty()) out.second = resolved;
  } catch (...) {
    con->close();
    throw;
  }
  con->close();
}

}  // namespace

// The fallbacks for show_verify and preview are set here because they need the app's theme and
// prompter; a function already present in deps_ is kept.
TransferController::TransferController(QorvelApp& app, TransferDeps deps)
    : QObject(&app), app_(app), deps_(std::move(deps)), erp_memory_(transfer::program_erp_memory(deps_.folders)) {
  deps_.fill_defaults();
  if (!deps_.show_verify) {
    deps_.show_verify = [this](QWidget* parent,
                               const std::vector<invoice::TransferVerifyResult>& results) {
      show_verify_results(app_.theme(), parent, results);
    };
  }
  if (!deps_.preview) {
    deps_.preview = [this](QWidget* parent, const std::vector<InvoiceDraft>& drafts,
                           const PreviewOptions& opts,
                           const std::function<void(KasaSink)>& start_kasa_worker) {
      if (drafts.empty()) return InvoicePreviewResult{};
      QPointer<InvoicePreviewDialog> dlg =
          new InvoicePreviewDialog(app_.theme(), app_.prompter(), parent, drafts, opts);
      dlg->setAttribute(Qt::WA_DeleteOnClose);
      // The names come from a worker thread and may arrive after the dialog was closed and
      // deleted. The QPointer is null by then and the answer is dropped.
      start_kasa_worker([dlg](std::vector<std::string> names, std::optional<std::string> def) {
        if (dlg) dlg->set_kasalar(names, def);
      });
      return dlg->run();
    };
  }
  auto& cmds = app_.commands();
  // A zero timer waits for the event loop, so neither the number warm-up nor the journal work runs
  // inside the constructor. With `this` as context, nothing fires if the controller is destroyed
  // first.
  QTimer::singleShot(0, this, [this] {
    if (deps_.warm_numbers) warm_numbers();
    resolve_at_start();
  });
  cmds.set(CommandId::create_invoice, [this] { _create_invoice(); });
  cmds.set(CommandId::create_invoice_bulk, [this] { _create_invoice_bulk(); });
  cmds.set(CommandId::create_invoice_single, [this] { _create_invoice_single(); });
  cmds.set(CommandId::create_invoice_selected_products,
           [this] { _create_invoice_selected_products(); });
  cmds.set(CommandId::delete_selected, [this] { _delete_selected(); });
  cmds.set(CommandId::open_transfer_log, [this] {
    TransferLogDialog dlg(app_.theme(), app_.prompter(), &app_, archive::TransferLog(deps_.folders));
    dlg.exec();
  });
}

TransferController::~TransferController() = default;

std::ostream& TransferController::diag() const {
  return deps_.diagnostics ? *deps_.diagnostics : std::cout;
}

// Shared gate of the three commands that pick records from the list; false means the user has
// already been told why. _delete_selected() does its own demo check instead, since deleting does
// not depend on invoice.enabled.
bool TransferController::_invoice_precheck() {
  if (!app_.dbf().invoice_enabled) {
    app_.prompter().info(&app_, "ERP aktarım (sonra)",
                         "ERP aktarım özelliği henüz kapalı.\n"
                         "db.settings.json içinde \"invoice.enabled\": true yapınca açılacak.");
    return false;
  }
  if (app_.demo_mode()) {
    app_.prompter().info(&app_, "Demo modu",
                         "ERP'ye aktarım demo modunda kapalı.\n"
                         "Ayarları kaydedip demo kutusunu kaldırın.");
    return false;
  }
  return true;
}

void TransferController::_create_invoice() {
  if (!_invoice_precheck()) return;
  auto rows = app_._selected_rows();
  if (rows.empty()) {
    app_.prompter().warning(&app_, "Seçim",
                            "En az bir bekleme kaydı seçin.\n"
                            "Listedeki uygunların tümü için «Toplu aktar» kullanın.");
    return;
  }
  app_._set_status("Fatura taslağı açılıyor…");
  _start_invoice_transfer(std::move(rows), false);
}

// Takes the whole filtered list and ignores the selection. The rows are only candidates here:
// unsuitable ones are sorted out in _start_invoice_transfer().
void TransferController::_create_invoice_bulk() {
  if (!_invoice_precheck()) return;
  if (app_.filtered().empty()) {
    app_.prompter().warning(&app_, "Toplu aktarım", "Listede aktarılacak kayıt yok.");
    return;
  }
  _start_invoice_transfer(app_.filtered(), false);
}

void TransferController::_create_invoice_single() {
  if (!_invoice_precheck()) return;
  auto rows = app_._selected_rows();
  // One invoice needs at least two records, so a smaller selection is replaced by the filtered
  // list, not added to it: with 1 row selected and 7 listed, all 7 become candidates.
  if (rows.size() < 2) rows = app_.filtered();
  if (rows.size() < 2) {
    app_.prompter().warning(
        &app_, "Tek fatura",
        "Tek fatura için en az 2 uygun kayıt seçin (veya listede 2+ uygun kayıt olsun).");
    return;
  }
  _start_invoice_transfer(std::move(rows), true);
}

// The box carries the full error text, while the status line gets a version passed through
// status_text_cut().
void TransferController::fail_box(const QString& lead, const std::string& error) {
  app_.prompter().error(&app_, "ERP aktarım", lead + "\n" + qs(error));
  app_._set_status(qs(status_text_cut(error)), Tone::error);
}

std::vector<db::BeklemeRow> TransferController::refreshed(const std::vector<db::BeklemeRow>& rows,
                                                          std::vector<std::string>& skipped,
                                                          PrepareProgress& progress) {
  return transfer::refresh_records(command_client(), rows, skipped, [&progress](const db::BeklemeRow& row) {
    progress.step(QStringLiteral("Okunuyor: BLKODU %1…").arg(row.blkodu));
  });
}

// The shortage keys are fetched anew for each call; without a shortage_keys function the drafts
// are built against an empty set.
std::vector<InvoiceDraft> TransferController::drafts_for(const std::vector<db::BeklemeRow>& valid,
                                                         bool merge) const {
  const std::set<std::string> keys = deps_.shortage_keys ? deps_.shortage_keys() : std::set<std::string>{};
  return transfer::drafts_for(valid, merge, keys);
}

// First half of an invoice command, up to the preview. Nothing is handed to a TransferRun here:
// leaving early through an empty candidate list, a customer conflict, an exception or an
// unconfirmed preview only ends the command.
void TransferController::_start_invoice_transfer(std::vector<db::BeklemeRow> rows, bool merge) {
  CommandEnd end(*this);
  std::vector<std::string> skipped;
  std::vector<db::BeklemeRow> valid;
  InvoicePreviewResult preview;
  try {
    std::vector<InvoiceDraft> drafts;
    {
      // Reading every record again and checking it takes a while for a long list.
      PrepareProgress progress(app_.theme(), &app_, rows.size() > 1 ? 2 * static_cast<int>(rows.size()) : 0);
      // The rows on screen may be out of date, so filtering and drafting use the copies just read.
      // Reasons from the reading and from the filter are gathered in `skipped`, first those of the
      // reading. For 5 rows the progress range is 10, shared by this reading and the preflight
      // check below.
      auto fresh = refreshed(rows, skipped, progress);
      CandidateSplit split = filter_invoice_candidates(fresh);
      skipped.insert(skipped.end(), split.skipped.begin(), split.skipped.end());
      valid = std::move(split.valid);
      // When the records cannot share one invoice, drafting and the preflight check would be
      // wasted. The error itself is shown further down, after the inner block has ended and the
      // progress object is gone.
      if (!valid.empty() && !(merge && merge_customer_error(valid))) {
        drafts = drafts_for(valid, merge);
        add_preflight_warnings(drafts, progress);
      }
    }
    if (valid.empty()) {
      app_.prompter().info(&app_, "ERP aktarım", qs(no_candidate_text(skipped)));
      return;
    }
    if (merge) {
      if (auto err = merge_customer_error(valid)) {
        app_.prompter().error(&app_, "Tek fatura", qs(*err));
        return;
      }
    }
    preview = _preview_wolvox_invoices(drafts);
  } catch (const std::exception& e) {
    fail_box("Fatura taslağı açılamadı:", e.what());
    return;
  }
  if (!preview.confirmed) return;
  // The command continues in the timer callback, which makes a CommandEnd of its own, so its end
  // is handed over instead of taking place when this function returns.
  end.keep();
  // Everything is captured by value, because the locals are gone when the timer fires after
  // run_delay_ms.
  QTimer::singleShot(deps_.run_delay_ms, this, [this, valid, skipped, merge, preview] {
    CommandEnd ends(*this);
    _finish_invoice_transfer(valid, skipped, merge, preview);
  });
}

// Settings are read again first, so the preview shows defaults from the current file. The default
// cash box depends on the branch of the first draft; drafts of other branches do not change it.
InvoicePreviewResult TransferController::_preview_wolvox_invoices(
    const std::vector<InvoiceDraft>& drafts) {
  app_._reload_db_config();
  const config::InvoiceDefaults& inv = app_.cfg().invoice;
  PreviewOptions opts;
  opts.evrak_hint = evrak_hint(inv);
  opts.depo_adi = util::trim(inv.depo_adi);
  opts.kaydeden = util::trim(inv.kaydeden);
  opts.source_app = util::trim(inv.source_app);
  opts.default_kapali = inv.kapali_fatura;
  if (!drafts.empty()) opts.default_kasa = invoice_default_kasa(inv, drafts.front().row.sube_kodu);
  const std::string sube = drafts.empty() ? std::string() : drafts.front().row.sube_kodu;
  auto start = [this, sube](KasaSink sink) { kasa_worker(sube, std::move(sink)); };
  return deps_.preview(&app_, drafts, opts, start);
}

std::pair<std::vector<std::string>, std::string> TransferController::_kasa_options(
    const db::BeklemeRow& sample) {
  std::pair<std::vector<std::string>, std::string> out;
  out.second = invoice_default_kasa(app_.cfg().invoice, sample.sube_kodu);
  read_kasa_options(*_erp_client_or_raise(), out);
  return out;
}

// Fetches the cash-box names off the UI thread, so the preview can open before the ERP answers.
// The thread works on copies and loads the configuration itself, and does not read the app's
// settings while the UI may change them.
void TransferController::kasa_worker(const std::string& sube_kodu, KasaSink sink) {
  const config::ConfigEnv env = app_.deps().env;
  auto make_client = deps_.erp_client;
  QPointer<TransferController> self(this);
  QPointer<QorvelApp> app(&app_);
  auto post_status = [app](std::string text) {
    QMetaObject::invokeMethod(app.data(), [app, text] {
      if (app) app->_set_status(qs(status_text_cut(text)), Tone::warning);
    }, Qt::QueuedConnection);
  };
  std::thread([env, make_client, sink, self, post_status, sube_kodu] {
    std::pair<std::vector<std::string>, std::string> got;
    std::unique_ptr<db::ErpClient> client;
    try {
      auto [cfg, dbf] = config::load_app_config(env);
      client = make_client(cfg, dbf);
      got.second = invoice_default_kasa(cfg.invoice, sube_kodu);
    } catch (const std::exception& e) {
      post_status(std::string("Kasa listesi yok: ") + e.what());
    }
    // A failed configuration or client leaves `client` null and skips the query. The sink is still
    // called below, with whatever was gathered: perhaps no names, but the configured default if it
    // was read.
    if (client) {
      try {
        read_kasa_options(*client, got);
      } catch (const std::exception& e) {
        post_status(std::string("Kasa listesi alınamadı: ") + e.what());
      }
    }
    // The sink touches widgets, so it is queued to the thread of this object. Its exceptions are
    // swallowed because none may escape into Qt's event loop.
    QMetaObject::invokeMethod(self.data(), [sink, got] {
      try {
        sink(got.first, got.second.empty() ? std::nullopt : std::optional<std::string>(got.second));
      } catch (...) {
      }
    }, Qt::QueuedConnection);
  }).detach();
}

// Without a confirm_stock function the answer is yes: the stock question can hold back a run only
// where one is installed.
bool TransferController::_confirm_stok_yine_de(const std::vector<parser::BeklemeProduct>& products,
                                               const std::vector<db::BeklemeRow>& records) {
  if (!deps_.confirm_stock) return true;
  return deps_.confirm_stock(products, records);
}

// Second half of an invoice command, run from the timer. It catches exceptions itself, since no
// caller but the event loop is above it.
void TransferController::_finish_invoice_transfer(const std::vector<db::BeklemeRow>& rows,
                                                  const std::vector<std::string>& skipped,
                                                  bool merge, const InvoicePreviewResult& preview) {
  try {
    if (!_confirm_stok_yine_de(products_of(rows), rows)) return;
    std::optional<std::string> kasa;
    // A cash box is passed on only for a closed invoice. One chosen in the preview and then left
    // with `kapali` off is ignored.
    if (preview.kapali) kasa = preview.kasa_adi;
    if (merge) {
      _run_invoice_merged(rows, skipped, kasa, preview.kapali);
    } else {
      _run_invoice_batch(rows, skipped, kasa, preview.kapali);
    }
  } catch (const std::exception& e) {
    fail_box("Aktarım başlatılamadı:", e.what());
  }
}

// An empty result means the error box has already been shown, so callers just return.
std::optional<ErpBackendChoice> TransferController::_require_erp_backend() {
  app_._reload_db_config();
  transfer::BackendChoice backend = transfer::require_erp_backend(app_.cfg(), app_.dbf());
  if (!backend.choice) app_.prompter().error(&app_, qs(backend.title), qs(backend.message));
  return backend.choice;
}

std::unique_ptr<db::ErpClient> TransferController::_erp_client_or_raise() { return erp_client_maker()(); }

std::function<std::unique_ptr<db::ErpClient>()> TransferController::erp_client_maker() const {
  // Copies of what it needs, so that it may also run on another thread.
  return [factory = deps_.erp_client, cfg = app_.cfg(), dbf = app_.dbf(), memory = erp_memory_,
          location = erp_location(app_.cfg(), app_.dbf())] {
    auto client = factory(cfg, dbf);
    if (client) client->share_memory(memory, location);
    return client;
  };
}

// Clients made by an invoice runner do not come from erp_client_maker(), so they are joined to the
// same erp_memory_ here. A runner without a client passes null, which is accepted.
void TransferController::share_memory(db::ErpClient* client) {
  if (client) client->share_memory(erp_memory_, erp_location(app_.cfg(), app_.dbf()));
}

void TransferController::warm_numbers() {
  // A server may keep a connection waiting; a store file answers at once.
  if (!app_.dbf().invoice_enabled || app_.demo_mode() || app_.dbf().bekleme_source() != "firebird") return;
  const config::InvoiceDefaults& inv = app_.cfg().invoice;
  try {
    number_warmup_ =
        std::make_unique<invoice::NumberWarmup>(erp_client_maker(), std::vector{inv.evrak_no_trg, inv.evrak_no_man});
  } catch (const std::exception&) {
    // No thread to spare: the first command reads the numbers itself.
  }
}

// The returned pointer is borrowed from command_ and is valid until end_command(). Null means the
// error box was shown.
db::BeklemeClient* TransferController::bekleme_client_or_box(
    const QString& title, const QString& prefix) {
  try {
    return &command_client();
  } catch (const std::exception& e) {
    app_.prompter().error(&app_, title, prefix + qs(e.what()));
    return nullptr;
  }
}

// Settings are reloaded before either side is prepared. The pending-list client comes first, then
// the ERP backend; the first that fails shows its own box and ends the attempt, so callers need no
// message for an empty result.
std::optional<TransferController::RunClients> TransferController::run_clients() {
  app_._reload_db_config();
  auto bekleme = bekleme_client_or_box("Bağlantı", "Bekleme DB bağlantısı: ");
  if (!bekleme) return std::nullopt;
  auto backend = _require_erp_backend();
  if (!backend) return std::nullopt;
  return RunClients{bekleme, std::move(*backend)};
}

// Wires a TransferRun to this window. The result holds a raw pointer to `bekleme` and callbacks
// that capture `this`, so the run must be over before the command's client is released.
transfer::RunEnv TransferController::run_env(db::BeklemeClient& bekleme,
                                             const ErpBackendChoice& backend) {
  transfer::RunEnv env;
  env.bekleme = &bekleme;
  env.make_runner = [this, backend] {
    auto runner = deps_.invoice_runner(app_.cfg(), backend);
    share_memory(runner->erp_client());
    return runner;
  };
  env.erp_client = [this] { return _erp_client_or_raise(); };
  env.folders = deps_.folders;
  // A failure to work out the name is not worth stopping a run for; deleted_by then keeps its
  // default.
  try {
    env.deleted_by = transfer::deleted_by_name(app_.cfg().invoice.kaydeden);
  } catch (...) {
  }
  env.diagnostics = &diag();
  // The window does not exist yet when the callbacks are made, so they share one holder that
  // progress_open fills later. The QPointer inside turns null if the window is destroyed along
  // with its parent, and the other callbacks then do nothing.
  auto dialog = std::make_shared<QPointer<ProgressDialog>>();
  env.seams.progress_open = [this, dialog](const std::string& title, int steps) {
    *dialog = new ProgressDialog(app_.theme(), &app_, qs(title), steps);
  };
  env.seams.progress = [dialog](int done, const std::string& text) {
    if (*dialog) (*dialog)->update(done, qs(text));
  };
  // close_run() only schedules the deletion, so the QPointer would still point at the hidden
  // window for a while. Clearing it keeps late progress calls away from it.
  env.seams.progress_close = [dialog] {
    if (*dialog) (*dialog)->close_run();
    *dialog = nullptr;
  };
  // Asking is what makes the button appear: a run that never polls never shows "Durdur". Without a
  // window the answer is no.
  env.seams.stop_requested = [dialog] {
    if (!*dialog) return false;
    (*dialog)->offer_stop();
    return (*dialog)->stop_requested();
  };
  env.seams.status = [this](const std::string& text) { app_._set_status(qs(text)); };
  env.seams.show_verify = [this](const std::vector<invoice::TransferVerifyResult>& r) {
    // The read-back comes after the last use of the pending list: let the
    // store go while the window waits for the clerk.
    end_command();
    if (deps_.show_verify) deps_.show_verify(&app_, r);
  };
  // The question depends on the products found in no invoice. With 0 the whole record is offered
  // for archiving and removal; with 2 only the invoiced products would be taken out and those 2
  // stay pending.
  env.seams.offer_finish = [this](const db::BeklemeRow& row, const std::string& fatura_no, size_t uninvoiced) {
    const std::string ask =
        uninvoiced == 0 ? "Bekleme kaydı arşivlenip listeden kaldırılsın mı?"
                        : "Kayıttaki " + std::to_string(uninvoiced) +
                              " ürün hiçbir faturada yok.\nFaturalı ürünler kayıttan çıkarılsın, kalanlar beklemede "
                              "kalsın mı?";
    return app_.prompter().ask_yes_no(
        &app_, "ERP aktarım",
        qs(blkodu_line(row.blkodu, "zaten faturalı: " + fatura_no) +
           "\nBu satış ERP'de zaten faturalı; ikinci fatura yazılmayacak.\n" + ask));
  };
  env.seams.resolved = [this](const std::vector<std::string>& lines) { show_resolved(lines); };
  // A Firebird source is the ERP's own file: invoice and removal commit together.
  env.shared_transaction = backend.erp_backend == "firebird";
  return env;
}

void TransferController::show_resolved(const std::vector<std::string>& lines) {
  app_.prompter().info(&app_, "Yarım kalan aktarımlar", qs(util::join(lines, "\n")));
}

// Deals with what an earlier session left unfinished. Interrupted archive writes are cleared
// first, and an empty journal returns before any connection is opened. It uses a client of its
// own, so no command is left open, and a failure goes to the diagnostics stream instead of a box
// at startup.
void TransferController::resolve_at_start() {
  archive::remove_interrupted_writes(deps_.folders);
  if (transfer::Journal(deps_.folders).empty()) return;
  try {
    app_._reload_db_config();
    auto bekleme = app_.deps().bekleme_client(app_.cfg(), app_.dbf());
    transfer::ResolveEnv r;
    r.bekleme = bekleme.get();
    r.erp_client = [this] { return _erp_client_or_raise(); };
    r.folders = deps_.folders;
    r.deleted_by = transfer::deleted_by_name(app_.cfg().invoice.kaydeden);
    r.diagnostics = &diag();
    const auto lines = transfer::resolve_journal(r);
    if (!lines.empty()) show_resolved(lines);
    app_._refresh_list();
  } catch (const std::exception& e) {
    diag() << "Yarım kalan aktarımlar çözülemedi: " << e.what() << "\n";
  }
}

// Opened on first use and then returned again until end_command(), so reading the records and
// running the transfer share one client. keep_connection() is held next to it for the same span,
// and the app is given the client as well.
db::BeklemeClient& TransferController::command_client() {
  if (!command_.client) {
    command_.client = app_.deps().bekleme_client(app_.cfg(), app_.dbf());
    command_.keeping = command_.client->keep_connection();
    app_.set_command_client(command_.client.get());
  }
  return *command_.client;
}

// Order matters: the app forgets its pointer before the client dies, and `keeping`, which came
// from the client, goes before it. Calling this again with nothing open is harmless, which the run
// methods rely on when they end a command early.
void TransferController::end_command() {
  app_.set_command_client(nullptr);
  command_.keeping.reset();
  command_.client.reset();
}

void TransferController::_run_invoice_batch(const std::vector<db::BeklemeRow>& rows,
                                            const std::vector<std::string>& skipped,
                                            const std::optional<std::string>& kasa, bool kapali) {
  auto clients = run_clients();
  if (!clients) return;
  transfer::BatchReport report;
  {
    transfer::TransferRun run(run_env(*clients->bekleme, clients->backend));
    report = run.batch(rows, skipped, kasa, kapali);
  }
  last_summary_ = report.summary;
  // The store is let go and the list read again before the box waits; the
  // run's outcome then stays on the status line over the list's own.
  end_command();
  app_._refresh_list();
  app_._set_status(qs(transfer::batch_status_line(report.tally)), batch_tone(report.tally));
  _show_transfer_result("Sonuç", qs(last_summary_), !report.tally.errors.empty());
}

// Same course as _run_invoice_batch(), but all rows go into one invoice, so the outcome is a
// single yes or no. Without an invoice the list is not read again and the summary is shown as an
// error; with one, errors that remain only turn the status line to the warning tone.
void TransferController::_run_invoice_merged(const std::vector<db::BeklemeRow>& rows,
                                             const std::vector<std::string>& skipped,
                                             const std::optional<std::string>& kasa, bool kapali) {
  auto clients = run_clients();
  if (!clients) return;
  transfer::MergedReport report;
  {
    transfer::TransferRun run(run_env(*clients->bekleme, clients->backend));
    report = run.merged(rows, skipped, kasa, kapali);
  }
  last_summary_ = report.summary;
  end_command();
  if (!report.invoiced) {
    app_._set_status(qs(status_text_cut(report.summary)), Tone::error);
    _show_transfer_result("Tek fatura", qs(report.summary), true);
    return;
  }
  const Tone tone = report.has_errors ? Tone::warning : Tone::success;
  app_._refresh_list();
  app_._set_status(qs(summary_status_line(last_summary_)), tone);
  app_.prompter().info(&app_, "Sonuç", qs(last_summary_));
}

// Short results go to an ordinary message box. For those needs_result_window() picks out, a
// separate window opens and this returns at once, leaving the main window usable while the text is
// read.
void TransferController::_show_transfer_result(const QString& title, const QString& message,
                                               bool has_errors) {
  if (!needs_result_window(message.toStdString(), has_errors)) {
    app_.prompter().message(&app_, has_errors ? MessageKind::error : MessageKind::info, title,
                            message);
    return;
  }
  result_window_ = open_result_window(app_.theme(), &app_, title, message);
}

void TransferController::_delete_selected() {
  const auto rows = app_._selected_rows();
  if (rows.empty()) {
    app_.prompter().warning(&app_, "Seçim", "Silinecek kayıt seçin.");
    return;
  }
  if (app_.demo_mode()) {
    app_.prompter().info(&app_, "Demo", "Demo modunda silme kapalı.");
    return;
  }
  const QString question = QStringLiteral(
                               "%1 kayıt BEKLEME_LISTESI'nden silinecek.\n"
                               "Tüm satırlar XML olarak 'silinenler' klasörüne arşivlenecek.\n\n"
                               "Devam?")
                               .arg(rows.size());
  if (!app_.prompter().ask_yes_no(&app_, "Sil", question)) return;
  // Placed after the question, so answering no opens no client.
  CommandEnd end(*this);
  auto* client = bekleme_client_or_box("Bağlantı", "DB bağlantısı: ");
  if (!client) return;
  transfer::DeleteReport report;
  {
    // A plain removal needs no ERP backend choice, so run_clients() is bypassed and a default one
    // is passed. The block ends the run before the client is released, as in the invoice commands.
    transfer::TransferRun run(run_env(*client, {}));
    report = run.delete_records(rows);
  }
  last_summary_ = report.summary;
  end_command();
  // The list is read again before the status is set, so the outcome is not overwritten by the
  // list's own text. A single failure among the records is enough for the warning tone.
  app_._refresh_list();
  app_._set_status(qs(summary_status_line(last_summary_)),
                   report.failures.empty() ? Tone::success : Tone::warning);
  app_.prompter().info(&app_, "Silindi", qs(last_summary_));
}

}  // namespace qorvel::ui
