#pragma once
// The invoice number taken inside the invoice's transaction under the lock
// every writer of its prefix passes: two workstations writing at once never
// store one number twice, and a waiting one waits a bounded time.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/erp_client.h"

namespace qorvel::invoice {

// The next number of a template from the numbers stored in the ERP, with the
// highest stored invoice number it found (see next_fatura_no).
struct NextNumber {
  std::string next;
  std::optional<std::string> highest_fatura;
};
NextNumber read_next_number(db::ErpClient& client, db::Connection& con, std::string_view tmpl);

// "GR0043 iki faturada: BLKODU 12, 15": a number stored on these invoices.
std::string shared_number_text(const std::string& fatura_no, const std::vector<int64_t>& keys);

// How long a writer waits for another one's number in all before it gives up.
inline constexpr std::chrono::milliseconds kNumberPatience{20000};

struct TakenNumber {
  std::string fatura_no;
  std::chrono::milliseconds waited{0};  // spent in lock requests
  int locks = 0;                        // lock requests made
};

// Locks, reads the next number, and reads again until the lock held covers
// the number read. The lock lasts until the caller's transaction ends. When
// the lock stays with another writer past `patience`, RuntimeError names
// `record` ("BLKODU 12") and says nothing was written.
// `guess`: the prefix's highest invoice number as last known (the number the
// caller took before), locked before the first read.
TakenNumber take_fatura_no(db::ErpClient& client, db::Connection& con, std::string_view tmpl,
                           std::string_view record, std::chrono::milliseconds patience = kNumberPatience,
                           const std::optional<std::string>& guess = std::nullopt);

}  // namespace qorvel::invoice
