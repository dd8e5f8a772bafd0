// Opening the preview of "Listedekilerin tümünü aktar" on the sample store
// (116 records read again, drafts built, the preview window shown) with the
// pre-flight check against the same without it, in the same run. Prints
// RATIO preview_preflight: the median of interleaved repetitions.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "qt_app.h"
#include "sample_store.h"
#include "ui/main/app.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/transfer/invoice_preview_dialog.h"
#include "ui/transfer/transfer_controller.h"

using namespace qorvel;

namespace {

struct Window {
  test::TempSettings settings;
  ui::ScriptedPrompter prompter;
  std::unique_ptr<ui::QorvelApp> app;
  ui::TransferController* controller = nullptr;
  size_t drafts = 0;
  size_t warned = 0;

  Window(const test::SampleStore& store, bool preflight) {
    settings.write_settings(store.settings_json());
    app = std::make_unique<ui::QorvelApp>(test::quiet_app_deps(settings, prompter, ui::Extent{1600, 1000}));
    ui::TransferDeps t;
    t.preflight = preflight;
    t.folders.app_folder = settings.env.app_data / "Qorvel";
    t.folders.exe_folder = settings.env.executable_dir;
    // The real preview window, opened and closed: nothing is written.
    t.preview = [this](QWidget* parent, const std::vector<ui::InvoiceDraft>& d, const ui::PreviewOptions& o,
                       const std::function<void(ui::KasaSink)>&) {
      ui::InvoicePreviewDialog dlg(app->theme(), prompter, parent, d, o);
      dlg.show();
      QApplication::processEvents();
      drafts = d.size();
      warned = std::count_if(d.begin(), d.end(), [](const auto& x) { return !x.warnings.empty(); });
      return ui::InvoicePreviewResult{};
    };
    controller = new ui::TransferController(*app, t);
    app->show();
    QApplication::processEvents();
  }

  double open_preview_ms() {
    const auto start = std::chrono::steady_clock::now();
    controller->_create_invoice_bulk();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  test::SampleStore store;
  if (!store.ok()) {
    std::fprintf(stderr, "sample store could not be made\n");
    return 1;
  }
  Window floor(store, false);
  Window checked(store, true);
  std::vector<double> plain, with_check;
  for (int i = 0; i < reps; ++i) {  // interleaved, so a busy moment hits both alike
    plain.push_back(floor.open_preview_ms());
    with_check.push_back(checked.open_preview_ms());
  }
  std::printf("preview of %zu drafts (%zu with warnings): %.0f ms without, %.0f ms with the pre-flight check\n",
              checked.drafts, checked.warned, median(plain), median(with_check));
  std::printf("RATIO preview_preflight %.3f goal 1.10\n", median(with_check) / median(plain));
  return 0;
}
