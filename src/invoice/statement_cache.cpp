/*
 * Prepares each distinct SQL text once, then runs the stored statement again with each call's
 * parameters.
 */
#include "invoice/statement_cache.h"

namespace qorvel::invoice {

db::ResultSet StatementCache::execute(const std::string& sql, const db::Params& params) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) it = statements_.emplace(sql, inner_.prepare(sql)).first;
  return it->second->execute(params);
}

}  // namespace qorvel::invoice
