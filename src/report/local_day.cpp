/*
 * Collects into a DayFacts the local records whose timestamp falls in the query's range. The
 * stores are listed month by month and each record is then filtered by day; journal entries skip
 * that filter. read_partials is a separate step because it needs the sale keys. Both readers take
 * the range from facts.query, so it must be set before they are called.
 */
#include "report/local_day.h"

#include <cstdio>
#include <set>

#include "archive/archive_copies.h"
#include "report/sale_record.h"
#include "transfer/journal_entries.h"

namespace qorvel::report {

// Compares the first ten characters as text, which orders "YYYY-MM-DD" correctly. Both ends are
// included: 2026-12-18T23:59 belongs to a range ending 2026-12-18.
bool in_range(const GunSonuQuery& q, const std::string& timestamp) {
  if (timestamp.size() < 10) return false;
  const std::string day = timestamp.substr(0, 10);
  return day >= q.from && day <= q.to;
}

// From 2026-11-20 to 2027-01-05 gives 2026-11, 2026-12 and 2027-01. An end shorter than "YYYY-MM"
// gives no months at all.
std::vector<std::string> months_of(const GunSonuQuery& q) {
  std::vector<std::string> out;
  if (q.from.size() < 7 || q.to.size() < 7) return out;
  int y = std::stoi(q.from.substr(0, 4)), m = std::stoi(q.from.substr(5, 2));
  const std::string last = q.to.substr(0, 7);
  // Stops after 1200 months, a hundred years, however far apart the ends are.
  for (int guard = 0; guard < 1200; ++guard) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d", y, m);
    if (std::string(buf) > last) break;
    out.emplace_back(buf);
    if (++m > 12) m = 1, ++y;
  }
  return out;
}

namespace {

void read_trails(const archive::RecordFolders& folders, DayFacts& f) {
  const archive::TrailStore store(folders);
  for (const auto& month : months_of(f.query))
    for (auto& t : store.list_trails(month))
      if (in_range(f.query, t.created_at)) f.trails.push_back(std::move(t));
}

void read_archive(const archive::RecordFolders& folders, DayFacts& f) {
  for (const auto& month : months_of(f.query))
    for (auto& copy : archive::list_archive_copies(folders, month)) {
      if (!in_range(f.query, copy.listed.deleted_at)) continue;
      ArchivedSale a{sale_record(copy.row), copy.listed.deleted_at, copy.deleted_by, copy.listed.path};
      // A copy whose row has no usable BLKODU takes the key of its listing, since reconcile
      // discards key 0.
      if (a.record.blkodu == 0) a.record.blkodu = copy.listed.blkodu;
      f.archived.push_back(std::move(a));
    }
}

void read_logs(const archive::RecordFolders& folders, DayFacts& f) {
  const archive::TransferLog store(folders);
  for (const auto& month : months_of(f.query))
    for (auto& l : store.list_logs(month))
      if (in_range(f.query, l.created_at)) f.logs.push_back(std::move(l));
}

}  // namespace

void read_local_records(const archive::RecordFolders& folders, DayFacts& facts) {
  read_trails(folders, facts);
  read_archive(folders, facts);
  read_logs(folders, facts);
  facts.journal = transfer::journal_entries(folders);
}

void read_partials(const archive::RecordFolders& folders, const std::vector<int64_t>& sales, DayFacts& facts) {
  const archive::PartialHistory history(folders);
  // Only the histories that exist are opened.
  std::set<int64_t> present;
  for (const auto& file : archive::files_in(history.partial_root(), ".json")) {
    try {
      present.insert(std::stoll(file.stem().string()));
    } catch (const std::exception&) {
      // Not a history file.
    }
  }
  // The set drops repeated keys, so a partial transfer is not added twice to the sale's sum.
  for (int64_t k : std::set<int64_t>(sales.begin(), sales.end())) {
    if (!present.count(k)) continue;
    for (auto& e : history.load_partial_transfers(k))
      if (e.bekleme_blkodu == k && in_range(facts.query, e.created_at)) facts.partials.push_back(std::move(e));
  }
}

}  // namespace qorvel::report
