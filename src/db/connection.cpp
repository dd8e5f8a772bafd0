/*
 * Holds the driver-independent parts of the connection layer: finding result columns by name,
 * running a statement once, and rolling back a transaction that was not committed.
 */
#include "db/connection.h"

#include <cctype>

namespace qorvel::db {

namespace {
bool iequal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
// at() returns a reference, so its null must outlive the call.
const Value kNull{};
}  // namespace

int ResultSet::column_index(const std::string& name) const {
  // When two columns share a name, the first one wins.
  for (size_t i = 0; i < columns.size(); ++i)
    if (iequal(columns[i], name)) return static_cast<int>(i);
  return -1;
}

const Value& ResultSet::at(size_t row, const std::string& name) const {
  int idx = column_index(name);
  if (idx < 0 || row >= rows.size() || static_cast<size_t>(idx) >= rows[row].size()) return kNull;
  return rows[row][static_cast<size_t>(idx)];
}

ResultSet Connection::execute(const std::string& sql, const Params& params) {
  return prepare(sql)->execute(params);
}

TransactionGuard::~TransactionGuard() {
  if (done_) return;
  try {
    conn_.rollback();
  } catch (...) {
    // A failed rollback on an already broken connection changes nothing for the caller.
  }
}

void TransactionGuard::commit() {
  conn_.commit();
  // Set only after the commit returns; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace qorvel::db
