#pragma once
// Sample stores of a given size for benchmarks: made once by the sample-store
// code and kept in the build folder under a name made of the sizes (growing a
// 100,000-invoice store takes minutes); each run works on its own copy.
#include <cstdio>
#include <filesystem>
#include <string>

#include "../tools/sample_store.h"  // by its folder: the window tests have one of the same name
#include "support/fb_test_db.h"

namespace qorvel::bench {

inline std::filesystem::path cached_store(const tools::StoreSize& size) {
  namespace fs = std::filesystem;
  const fs::path dir = QORVEL_BENCH_STORES;
  fs::create_directories(dir);
  const fs::path file = dir / ("store-i" + std::to_string(size.invoices) + "-s" + std::to_string(size.stock_cards) +
                               "-p" + std::to_string(size.pending) + ".fdb");
  if (fs::exists(file)) return file;
  std::fprintf(stderr, "making %s (once)…\n", file.c_str());
  const fs::path partial = file.string() + ".partial";
  fs::remove(partial);
  tools::create_sample_store(partial.string(), size);
  fs::rename(partial, file);
  return file;
}

// A private copy of a cached store, removed with its folder.
struct StoreCopy {
  explicit StoreCopy(const tools::StoreSize& size) {
    std::filesystem::copy_file(cached_store(size), file);
  }
  qorvel::testing::TempDir dir{"qorvel-bench"};
  std::filesystem::path file = dir.path() / "store.fdb";
  db::FbConnectParams params() const {
    db::FbConnectParams p;
    p.database = file.string();
    return p;
  }
};

}  // namespace qorvel::bench
