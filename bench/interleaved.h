#pragma once
// Ratios that hold on a busy machine: the cases of one comparison run in turn,
// round after round, so that a burst of other load falls on all of them, and
// each case counts by its median. Lines read "RATIO <name> <value> goal <value>".
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qorvel::bench {

using Case = std::pair<std::string, std::function<void()>>;

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

enum class Clock { wall, thread_cpu };

inline double seconds_now(Clock clock) {
  if (clock == Clock::wall)
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Median seconds per case over `rounds` rounds; each round runs every case once.
// Work that waits on nothing but memory and the processor is best timed by the
// thread's CPU clock: other processes' turns on a busy machine then do not count.
inline std::map<std::string, double> interleaved_medians(const std::vector<Case>& cases, int rounds,
                                                         Clock clock = Clock::wall) {
  std::map<std::string, std::vector<double>> samples;
  for (int r = 0; r < rounds; ++r) {
    for (const auto& [name, run] : cases) {
      const double start = seconds_now(clock);
      run();
      samples[name].push_back(seconds_now(clock) - start);
    }
  }
  std::map<std::string, double> out;
  for (auto& [name, v] : samples) out[name] = median(std::move(v));
  return out;
}

// A case whose setting up before each round is not timed; `run` returns
// false when the round went wrong, which ends the measurement.
struct PreparedCase {
  std::string name;
  std::function<void()> prepare;
  std::function<bool()> run;
};

inline std::map<std::string, double> interleaved_prepared_medians(const std::vector<PreparedCase>& cases, int rounds,
                                                                  Clock clock = Clock::wall) {
  std::map<std::string, std::vector<double>> samples;
  for (int r = 0; r < rounds; ++r) {
    for (const auto& c : cases) {
      if (c.prepare) c.prepare();
      const double start = seconds_now(clock);
      if (!c.run()) return {};
      samples[c.name].push_back(seconds_now(clock) - start);
    }
  }
  std::map<std::string, double> out;
  for (auto& [name, v] : samples) out[name] = median(std::move(v));
  return out;
}

inline void print_ratio(const std::string& name, double mine, double floor, double goal) {
  std::printf("RATIO %s %.3f goal %.2f\n", name.c_str(), floor > 0 ? mine / floor : 0.0, goal);
  std::fflush(stdout);
}

inline void print_median(const std::string& name, double seconds) {
  std::printf("  %s: median %.3f ms\n", name.c_str(), seconds * 1e3);
}

}  // namespace qorvel::bench
