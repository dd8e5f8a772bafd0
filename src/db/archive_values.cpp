/*
 * Turns database values into the optional texts the archive keeps, and turns those texts back into
 * values for a restore. The way back does not rebuild types: a number or date returns as a text
 * value, and only null stays distinct from text.
 */
#include "db/archive_values.h"

#include <cstdio>

#include "util/numbers.h"

namespace qorvel::db {

std::optional<std::string> archive_text(const Value& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is<Bytes>()) return value.get<Bytes>().data;  // the archive keeps any bytes exactly
  if (value.is<double>()) return util::float_text(value.get<double>());
  if (value.is<bool>()) return value.get<bool>() ? "True" : "False";
  if (value.is<DateTime>()) {
    const DateTime& t = value.get<DateTime>();
    std::string text = datetime_text(t);
    if (t.microsecond != 0) {
      char frac[16];
      // Padded to six digits so the fraction keeps its place value: 1500 microseconds give
      // ".001500", not ".1500".
      std::snprintf(frac, sizeof frac, ".%06d", t.microsecond);
      text += frac;
    }
    return text;
  }
  return value.as_text();
}

archive::ArchiveRow to_archive_row(const ArchiveColumns& record) {
  archive::ArchiveRow row;
  row.reserve(record.size());
  for (const auto& [name, value] : record) row.push_back({name, archive_text(value)});
  return row;
}

ArchiveColumns from_archive_row(const archive::ArchiveRow& row) {
  ArchiveColumns record;
  record.reserve(row.size());
  for (const auto& f : row) record.emplace_back(f.name, f.text ? Value(*f.text) : Value());
  return record;
}

}  // namespace qorvel::db
