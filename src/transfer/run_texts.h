#pragma once
// Texts of a run's outcome: per-record lines and the summaries of a batch,
// a merged invoice, a read-back and a delete.
#include <cstdint>
#include <string>
#include <vector>

namespace qorvel::transfer {

// "BLKODU {n}: {text}".
std::string blkodu_line(int64_t blkodu, const std::string& text);

// Tallies of a record-by-record run.
struct BatchTally {
  int total = 0;
  int ok = 0;
  int archived = 0;
  std::vector<std::string> skipped;
  std::vector<std::string> errors;
  // A run stopped between records: how many were not started, the first of them.
  int stopped = 0;
  int64_t stopped_before = 0;
};
std::string batch_summary(const BatchTally& tally, const std::string& verify_text);

// The status line of a finished batch: "3/3 aktarıldı", "77/115 aktarıldı · 38 hata".
std::string batch_status_line(const BatchTally& tally);

struct MergedOutcome {
  std::string message;  // the invoice service's message
  int total = 0;
  int archived = 0;
  int skipped = 0;
  std::vector<std::string> errors;
};
std::string merged_summary(const MergedOutcome& out, const std::string& verify_text);

// "\n\nWolvox kontrolü:" and at most eight result lines.
std::string verify_summary_text(const std::vector<std::string>& summary_lines);

// "Silinen: {deleted}/{n}" and the first five failures.
std::string delete_summary(int deleted, int total, const std::vector<std::string>& failures);

// The first `limit` lines, each after `prefix`, joined by `sep`.
std::string first_lines(const std::vector<std::string>& lines, size_t limit,
                        const std::string& prefix, const std::string& sep);

}  // namespace qorvel::transfer
