#pragma once
// A store for the built `qorvel-cli`: the embedded store file with its pending
// records, a settings file naming it, and an application folder of its own;
// the command run as a child process on them, and fingerprints of every table
// and local file to show what a run changed.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "archive/record_folders.h"
#include "child_process.h"
#include "transfer_fixture.h"

namespace qorvel::cli::testing {

using transfer::testing::ChildExit;
using transfer::testing::ChildProcess;
using transfer::testing::TempDir;
using transfer::testing::TransferStore;

namespace fs = std::filesystem;

// Rows of the store's tables and bytes of the folder's files, as text digests.
using Fingerprint = std::map<std::string, std::string>;

class CliStore {
 public:
  // `settings_extra`: more keys of the "invoice" section, as JSON text (", …").
  explicit CliStore(const std::string& invoice_extra = "");

  TransferStore store;
  TempDir app{"qorvel-cli-app"};
  fs::path settings;

  // The command's own local records.
  archive::RecordFolders folders() const { return {app.path() / "Qorvel", app.path() / "exe"}; }
  std::vector<std::string> args(const std::vector<std::string>& rest) const;
  std::vector<std::pair<std::string, std::string>> env() const { return {{"APPDATA", app.path().string()}}; }
  // Runs the command to its end.
  ChildExit run(const std::vector<std::string>& rest) const;
  // Seeds `n` one-product records 1..n.
  std::vector<db::BeklemeRow> seed(int n) const;

  Fingerprint fingerprint() const;
  int64_t count(const std::string& table) { return store.erp.count(table); }
};

// The invoices whose lines carry the sale's key, per pending key.
int64_t invoices_of(CliStore& s, int64_t blkodu);

}  // namespace qorvel::cli::testing
