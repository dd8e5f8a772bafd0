#pragma once
// One connection kept open for a series of calls (one command of the window)
// instead of one per call. While kept, callers get it lent: their close()
// leaves it open; it closes when the keeping ends.
#include <functional>
#include <memory>

#include "db/connection.h"

namespace qorvel::db {

// A connection handed to a caller that must not close it: close() leaves it
// open; everything else goes through.
std::unique_ptr<Connection> lend(Connection& con);

class ConnectionKeeper {
 public:
  using Opener = std::function<std::unique_ptr<Connection>()>;

  // Ends when destroyed: the kept connection is rolled back and closed.
  class Keeping {
   public:
    explicit Keeping(ConnectionKeeper& keeper) : keeper_(keeper) {}
    ~Keeping();
    Keeping(const Keeping&) = delete;
    Keeping& operator=(const Keeping&) = delete;
    // Rolls the kept connection's transaction back and keeps the connection:
    // a keeping that lasts between calls holds no transaction open meanwhile.
    void end_transaction();

   private:
    ConnectionKeeper& keeper_;
  };

  explicit ConnectionKeeper(Opener open) : open_(std::move(open)) {}

  // Keeps the next connection until the returned keeping ends; nested
  // keepings share the outer one.
  std::unique_ptr<Keeping> keep();
  // The kept connection lent out (opened on first use), else a fresh one.
  std::unique_ptr<Connection> connection();

 private:
  Opener open_;
  int depth_ = 0;
  std::unique_ptr<Connection> kept_;
};

}  // namespace qorvel::db
