// Reading a settings file of 80,000 keys through the program's reader (order
// kept), against the library's plain unordered reader of the same file,
// measured in the same run: interleaved repetitions, medians compared. A
// reader that searched keys one by one would be a hundred times slower.
// And a new record written into a month folder that already holds 20,000
// (a busy store's month of trails) against one written into a young folder:
// a writer that read its folder whole at every write grows with the month.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/db_settings.h"
#include "interleaved.h"
#include "util/files.h"

using namespace qorvel;
namespace fs = std::filesystem;

namespace {

template <class F>
double seconds(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / "qorvel_bench_files";
  fs::create_directories(dir);
  const fs::path file = dir / "db.settings.json";
  std::string text = "{\"sql\": {\"server\": \"s\", \"enabled\": true";
  for (int i = 0; i < 80000; ++i) text += ", \"k" + std::to_string(i) + "\": 0";  // just under 1 MiB
  util::atomic_write(file, text + "}}");
  config::ConfigEnv env;
  env.machine = {"host", "HOST", "user"};

  std::vector<double> floor, reader;
  for (int rep = 0; rep < 11; ++rep) {
    floor.push_back(seconds([&] {
      auto bytes = util::read_file(file, util::kSettingsFileLimit);
      auto j = nlohmann::json::parse(*bytes);
      if (j["sql"].size() != 80002) std::abort();
    }));
    reader.push_back(seconds([&] {
      auto f = config::read_db_settings_file(file, env);
      if (!f.sql || f.sql->server != "s") std::abort();
    }));
  }
  std::printf("RATIO settings_read_80k_keys %.2f goal 3.00\n", median(reader) / median(floor));

  const fs::path young = dir / "young", full = dir / "full";
  fs::create_directories(young), fs::create_directories(full);
  const std::string record(3000, 'r');  // about a trail's size
  for (int i = 0; i < 20000; ++i) std::ofstream(full / ("0" + std::to_string(i) + "_20261218_120000.json")) << record;
  int n = 0;
  auto write_into = [&](const fs::path& folder) {
    return [&, folder] { util::write_new_file(folder, std::to_string(++n) + "_20261218_130000", ".json", record); };
  };
  const auto m = bench::interleaved_medians({{"young", write_into(young)}, {"full", write_into(full)}}, 41);
  fs::remove_all(dir);
  std::printf("RATIO record_write_month_of_20000_vs_young_folder %.2f goal 1.50\n", m.at("full") / m.at("young"));
  return 0;
}
