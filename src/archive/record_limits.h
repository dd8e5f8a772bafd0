#pragma once
// The largest file of each record kind that is read back. Each is set from
// what the program itself writes, with a wide margin (the tests hold the
// margin): a larger file is not one of its records and reads as damaged,
// before it can take seconds and hundreds of megabytes to parse.
#include <cstddef>

namespace qorvel::archive {

// A trail carries every written row's amounts: about 1 KB per invoice line.
inline constexpr size_t kTrailFileLimit = size_t{8} << 20;
// An archive copy or first-state snapshot: one pending record with its
// product list and blobs, about 0.5 KB per product.
inline constexpr size_t kRecordXmlFileLimit = size_t{8} << 20;
// A history: the products of every split of one record.
inline constexpr size_t kHistoryFileLimit = size_t{4} << 20;
// A transfer log entry: a message and a few keys.
inline constexpr size_t kLogFileLimit = size_t{1} << 20;

}  // namespace qorvel::archive
