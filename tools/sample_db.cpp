// qorvel-sample-db [--invoices N] [--stock-cards N] [--pending N] PATH — creates
// a sample store database for trying the program without a real store: the ERP
// schema, a catalogue and pending sales; the options grow it to a real store's
// size (history invoices, a larger catalogue, more pending sales) to measure on.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "sample_store.h"

namespace {

std::optional<int> count_value(const char* text) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 10'000'000) return std::nullopt;
  return static_cast<int>(v);
}

int usage() {
  std::fprintf(stderr,
               "Kullanım: qorvel-sample-db [--invoices N] [--stock-cards N] [--pending N] VERITABANI.fdb\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qorvel;
  tools::StoreSize size;
  const char* target = nullptr;
  for (int i = 1; i < argc; ++i) {
    int* field = std::strcmp(argv[i], "--invoices") == 0      ? &size.invoices
                 : std::strcmp(argv[i], "--stock-cards") == 0 ? &size.stock_cards
                 : std::strcmp(argv[i], "--pending") == 0     ? &size.pending
                                                              : nullptr;
    if (field) {
      std::optional<int> v = i + 1 < argc ? count_value(argv[i + 1]) : std::nullopt;
      if (!v) return usage();
      *field = *v;
      ++i;
    } else if (!target && argv[i][0] != '-') {
      target = argv[i];
    } else {
      return usage();
    }
  }
  if (!target) return usage();
  std::filesystem::path path = std::filesystem::absolute(target);
  if (std::filesystem::exists(path)) {
    std::fprintf(stderr, "Dosya zaten var, dokunulmadı: %s\n", path.c_str());
    return 1;
  }
  try {
    tools::create_sample_store(path.string(), size);
    std::printf("Örnek mağaza veritabanı oluşturuldu: %s\n  %d stok kartı, %d bekleme kaydı, %d geçmiş fatura\n",
                path.c_str(), std::max(size.stock_cards, 300), std::max(size.pending, 120), size.invoices);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Örnek veritabanı oluşturulamadı: %s\n", e.what());
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 1;
  }
}
