/*
 * Passes the marks through unchanged, reading them with the shared record reader under the
 * settings-file limit and replacing the file on each write.
 */
#include "archive/number_marks_file.h"

#include "archive/json_record.h"
#include "util/files.h"

namespace qorvel::archive {

std::optional<util::Json> read_number_marks(const std::filesystem::path& file) {
  return read_json_record(file, util::kSettingsFileLimit);
}

void write_number_marks(const std::filesystem::path& file, const util::Json& marks) {
  util::write_json_file(file, marks, util::Durability::unsynced);
}

}  // namespace qorvel::archive
