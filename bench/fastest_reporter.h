#pragma once
// Console reporter that also keeps the fastest repetition of each benchmark
// (name without its "/iterations…" suffix), so a ratio can be printed at the
// end; the fastest run is the one a busy machine disturbed least.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace qorvel::bench {

class FastestReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> fastest;  // "BM_Floor/1" -> wall time
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      std::string name = r.benchmark_name();
      name = name.substr(0, name.find("/iterations"));
      const double t = r.GetAdjustedRealTime();
      auto it = fastest.find(name);
      if (it == fastest.end() || t < it->second) fastest[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace qorvel::bench
