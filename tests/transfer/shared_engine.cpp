/*
 * Builds a private Firebird root out of links to the system's, and points this process and the
 * children that inherit its environment at it.
 */
#include "shared_engine.h"

#include <cstdlib>
#include <fstream>

namespace qorvel::transfer::testing {

namespace fs = std::filesystem;

void SharedFileEngine::SetUp() {
  if (!fs::is_directory(kEngineRoot)) return;
  root_ = std::make_unique<TempDir>("qorvel-fbroot");
  locks_ = std::make_unique<TempDir>("qorvel-fblock");
  for (const auto& entry : fs::directory_iterator(kEngineRoot))
    if (entry.path().filename() != "firebird.conf")
      fs::create_symlink(entry.path(), root_->path() / entry.path().filename());
  // This file is new, not a link, because writing through a link would change the system's own
  // configuration.
  std::ofstream(root_->path() / "firebird.conf") << "ServerMode = SuperClassic\n";
  ::setenv("FIREBIRD", root_->path().c_str(), 1);
  ::setenv("FIREBIRD_LOCK", locks_->path().c_str(), 1);
}

bool SharedFileEngine::ready() { return std::getenv("FIREBIRD_LOCK") != nullptr; }

fs::path SharedFileEngine::locks() { return std::getenv("FIREBIRD_LOCK"); }

}  // namespace qorvel::transfer::testing
