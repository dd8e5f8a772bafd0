#pragma once
// "DB kontrol": which settings file is in use, what it says, whether the
// pending list can be read with it, and where the local records lie. Reads the
// settings afresh and never throws.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "config/config_env.h"
#include "config/db_settings.h"
#include "db/bekleme.h"

namespace qorvel::db {

struct DbProbeResult {
  bool ok = false;
  std::vector<std::string> lines;
  std::optional<int64_t> record_count;
  std::string error;

  std::string as_text() const;
};

// The probe's surroundings; the defaults are the running program's. Tests
// inject folders, the installed SQL Server drivers and the pending-list client.
struct ProbeContext {
  config::ConfigEnv env = config::ConfigEnv::system();
  archive::RecordFolders folders = archive::RecordFolders::standard();
  std::function<std::vector<std::string>()> sql_drivers;  // empty: the driver manager's list
  std::function<std::unique_ptr<BeklemeClient>(const config::AppConfig&, const config::DbSettingsFile&)>
      make_client;  // empty: create_bekleme_client
};

// A pending-list client that is also a SQL Server ERP client reports the
// driver it connected with ("Kullanılan sürücü").
DbProbeResult probe_database(const ProbeContext& ctx = {});

}  // namespace qorvel::db
