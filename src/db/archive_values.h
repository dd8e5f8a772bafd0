#pragma once
// A full pending record in the archive's terms and back. The archive keeps the
// text form of every value; a restore hands those texts to the database, which
// converts them into the columns' types.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_row.h"
#include "db/value.h"

namespace qorvel::db {

using ArchiveColumns = std::vector<std::pair<std::string, Value>>;

// Text form of a value: null absent, texts and bytes unchanged, integers in
// digits, fixed-point with its scale (12.50), doubles in their shortest form,
// dates YYYY-MM-DD, date-times YYYY-MM-DD HH:MM:SS[.ffffff], "True"/"False".
std::optional<std::string> archive_text(const Value& value);

archive::ArchiveRow to_archive_row(const ArchiveColumns& record);
// Every archived column as a text value (nulls, when present, stay null).
ArchiveColumns from_archive_row(const archive::ArchiveRow& row);

}  // namespace qorvel::db
