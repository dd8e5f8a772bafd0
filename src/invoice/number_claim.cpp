#include "invoice/number_claim.h"

#include <iterator>
#include <optional>

#include "db/number_lock.h"
#include "invoice/evrak.h"
#include "util/errors.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

// Reads that find the lock they hold outdated, at most: each one follows a
// number another writer stored meanwhile.
constexpr int kMostReads = 50;

[[noreturn]] void give_up(std::string_view record, std::string_view prefix, milliseconds waited) {
  throw RuntimeError(std::string(record) + ": fatura numarası alınamadı — \"" + std::string(prefix) +
                     "\" serisinin numarasını başka bir iş istasyonu " +
                     util::fixed_text(static_cast<double>(waited.count()) / 1000.0, 1) +
                     " sn içinde bırakmadı. Bu kayıt için hiçbir şey yazılmadı; kayıt beklemede, "
                     "aktarımı biraz sonra yeniden deneyin.");
}

}  // namespace

NextNumber read_next_number(db::ErpClient& client, db::Connection& con, std::string_view tmpl) {
  auto parts = split_serial(tmpl);
  // A template without trailing digits is used as it is: nothing to read.
  if (!parts) return {next_serial_number(tmpl, {}), std::nullopt};
  auto read = [&] {
    NextNumber n;
    n.highest_fatura = db::highest_fatura_no(client, con, parts->prefix);
    std::vector<std::string> stored;
    if (n.highest_fatura) stored.push_back(*n.highest_fatura);
    if (auto evrak = db::highest_evrak_no(client, con, parts->prefix)) stored.push_back(*evrak);
    n.next = next_serial_number(tmpl, stored);
    return n;
  };
  NextNumber n = read();
  // Remembered numbers follow only rows written since; a number changed in
  // place can pass them. A next number already stored says so: read it all.
  if (client.document_number_stored(con, n.next)) {
    client.forget_document_numbers(parts->prefix);
    n = read();
  }
  return n;
}

std::string shared_number_text(const std::string& fatura_no, const std::vector<int64_t>& keys) {
  static const char* const kWords[] = {"", "bir", "iki", "üç", "dört", "beş", "altı", "yedi", "sekiz", "dokuz", "on"};
  const size_t n = keys.size();
  const std::string count = n < std::size(kWords) ? kWords[n] : std::to_string(n);
  std::vector<std::string> parts;
  for (int64_t k : keys) parts.push_back(std::to_string(k));
  return fatura_no + " " + count + " faturada: BLKODU " + util::join(parts, ", ");
}

TakenNumber take_fatura_no(db::ErpClient& client, db::Connection& con, std::string_view tmpl,
                           std::string_view record, milliseconds patience, const std::optional<std::string>& guess) {
  TakenNumber taken;
  const auto parts = split_serial(tmpl);
  if (!parts) {  // a fixed text: no series to take from
    taken.fatura_no = next_fatura_no(client, con, tmpl);
    return taken;
  }
  const Clock::time_point start = Clock::now();
  std::optional<std::string> held;
  // A guessed highest number is locked before the read: when it still is the
  // highest, one read settles the number.
  std::optional<std::string> want;
  if (guess && client.is_firebird()) want = util::trim(*guess);
  for (int reads = 0; reads < kMostReads; ++reads) {
    if (want && want != held) {
      const Clock::time_point asked = Clock::now();
      const db::NumberLock got = db::lock_document_number(client, con, *want);
      taken.waited += duration_cast<milliseconds>(Clock::now() - asked);
      ++taken.locks;
      if (got == db::NumberLock::held) held = want;
      if (got == db::NumberLock::busy && Clock::now() - start >= patience)
        give_up(record, parts->prefix, duration_cast<milliseconds>(Clock::now() - start));
    }
    const NextNumber n = read_next_number(client, con, tmpl);
    const std::string target = db::number_lock_target(client, n.highest_fatura, n.next);
    if (held && *held == target) {
      taken.fatura_no = n.next;
      return taken;
    }
    want = target;
  }
  give_up(record, parts->prefix, duration_cast<milliseconds>(Clock::now() - start));
}

}  // namespace qorvel::invoice
