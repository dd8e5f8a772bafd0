#pragma once
// A store whose pending list lives in the ERP's Firebird file (as with a
// Firebird source), the program's own pending-list client and invoice writer
// on it, and the checks every transfer must leave true.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "db/firebird.h"
#include "invoice_fixture.h"
#include "transfer/transfer_run.h"

namespace qorvel::transfer::testing {

using invoice::testing::ErpEnv;
using invoice::testing::ProductSpec;
using qorvel::testing::FbTestDb;
using qorvel::testing::TempDir;

// The settings of an embedded store file.
config::FirebirdSettings store_settings(const std::filesystem::path& file);
config::AppConfig store_config(const std::filesystem::path& file);

// The full row the point of sale writes for a pending record.
db::BeklemeFullRecord full_record(const db::BeklemeRow& r);

// What a store must hold after any transfer, complete or cut: every product
// of every seeded sale on exactly one live invoice or still pending; every
// invoice with its trail, and every trail not undone or stale naming an
// invoice that holds its own sale; every removed record with its archive copy.
// Each workstation keeps its own local records: `folders` holds them all.
std::vector<std::string> store_faults(db::Connection& con, const std::vector<archive::RecordFolders>& folders,
                                      const std::vector<db::BeklemeRow>& seeded);

// Where a store lives: enough for another process to open it.
struct StoreFiles {
  StoreFiles(std::filesystem::path db_file, std::filesystem::path app_folder, std::string trg = {},
             std::string man = {})
      : db(std::move(db_file)), app(std::move(app_folder)), evrak_no_trg(std::move(trg)), evrak_no_man(std::move(man)) {}
  std::filesystem::path db;
  std::filesystem::path app;  // the application folder of the local records
  // Number templates of the run's settings; empty: the fixture's own.
  std::string evrak_no_trg, evrak_no_man;
  archive::RecordFolders folders() const { return {app / "Qorvel", app / "exe"}; }
};

// Every connection of a run, when a test opens them itself; empty: the settings' own.
using Opener = db::ConnectionKeeper::Opener;

std::unique_ptr<db::FirebirdClient> pending_client(const StoreFiles& files, const Opener& open = {});
// A run's collaborators: the program's invoice writer and ERP client.
RunEnv run_env(const StoreFiles& files, db::BeklemeClient& client, bool shared, std::ostream* diag,
               const Opener& open = {});

enum class Kind { batch, merged, subset };
const char* kind_name(Kind k);
// Transfers what is left of the records: one invoice each, one for all, or
// the first product of the first record and then the rest of it.
void drive(const StoreFiles& files, Kind kind, bool shared, const std::vector<int64_t>& keys, std::ostream* diag,
           const Opener& open = {});

// The ERP's generators, in a fixed order.
std::vector<int64_t> generator_values(db::Connection& con);
// What an engine that dies loses: the generator steps drawn since `before`
// that no committed row holds.
void lose_generator_steps(db::Connection& con, const std::vector<int64_t>& before);

struct TransferStore {
  TransferStore();
  ErpEnv erp;
  StoreFiles files;
  archive::RecordFolders folders;
  std::unique_ptr<db::FirebirdClient> pending() const { return pending_client(files); }
  void add(const db::BeklemeRow& r) const;
  RunEnv env(db::BeklemeClient& client, bool shared, std::ostream* diag) const {
    return run_env(files, client, shared, diag);
  }
  std::vector<std::string> faults(const std::vector<db::BeklemeRow>& seeded) const;
};

}  // namespace qorvel::transfer::testing
