// The archive's XML reader on any bytes: never a crash, every file listed, and
// a record whose names are safe element names writes and reads back the same.
#include <cstdint>
#include <string_view>

#include "archive/record_xml.h"
#include "archive/silinenler.h"
#include "fuzz_files.h"
#include "util/errors.h"

using namespace qorvel;

namespace {

bool names_are_safe(const archive::XmlRecord& r) {
  for (const auto* fields : {&r.columns, &r.meta})
    for (const auto& f : *fields)
      if (archive::safe_tag(f.name) != f.name || f.name == archive::META_TAG) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const archive::RecordFolders folders{fuzz_dir() / "Qorvel", fuzz_dir() / "exe"};
  static const util::FixedClock clock({2026, 5, 26, 15, 41, 39});
  try {
    archive::XmlRecord rec = archive::parse_record_xml(bytes);
    if (names_are_safe(rec)) {
      archive::XmlRecord back = archive::parse_record_xml(archive::write_record_xml("BeklemeKayit", rec));
      FUZZ_CHECK(back.columns == rec.columns && back.meta == rec.meta);
    }
  } catch (const ValueError&) {
  }
  const auto file = folders.app_folder / archive::ARCHIVE_DIRNAME / "2026-05" / "00000001_20260526_154139.xml";
  util::atomic_write(file, bytes);
  archive::DeletedArchive deleted(folders, clock);
  FUZZ_CHECK(deleted.list_records("2026-05").size() == 1);
  try {
    (void)deleted.read_record(file);
  } catch (const ValueError&) {
  } catch (const RuntimeError&) {
  }
  return 0;
}
