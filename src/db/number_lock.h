#pragma once
// The lock every writer of an invoice-number prefix passes, held from taking
// a number until the invoice's transaction ends, so that two workstations
// never store one number twice; and the reads of a prefix's highest numbers
// it is taken on. Nothing is added to the ERP's schema: the engine's own row
// and key-range locks serve.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/erp_client.h"

namespace qorvel::db {

// The two halves of collect_document_numbers: the highest invoice number of a
// literal prefix (errors propagate) and the highest stock-move document
// number (an error gives none).
std::optional<std::string> highest_fatura_no(ErpClient& client, Connection& con, std::string_view prefix);
std::optional<std::string> highest_evrak_no(ErpClient& client, Connection& con, std::string_view prefix);

enum class NumberLock {
  held,   // locked
  busy,   // another transaction kept it past the engine's lock wait
  stale,  // nothing to lock any more (the row went / the number is stored)
};

// What to lock for a read that found `highest` (the prefix's highest stored
// invoice number) and gave `next`. Firebird locks rows only: the invoice rows
// holding `highest`, and for a prefix without invoices ("") the customer card
// with the lowest key, the gate of every new prefix. SQL Server locks the
// place of `next` in the number index, which also holds off another
// program's insert of that number.
std::string number_lock_target(const ErpClient& client, const std::optional<std::string>& highest,
                               const std::string& next);

// Takes that lock in the caller's transaction, waiting as long as the
// engine's lock wait. Errors other than a lock conflict propagate (on SQL
// Server a deadlock ends the transaction, so it is not a conflict).
NumberLock lock_document_number(ErpClient& client, Connection& con, const std::string& target);

// Keys of the invoices that carry `number` (trimmed), ascending.
std::vector<int64_t> invoices_numbered(ErpClient& client, Connection& con, std::string_view number);

}  // namespace qorvel::db
