#pragma once
// One Firebird attachment and its current transaction, shared by the
// connection and its statements. Blob and error helpers live here because
// every caller needs the attachment to use them.
#include <memory>
#include <string>
#include <vector>

#include "db/fb_api.h"
#include "platform/c_locale.h"
#include "util/errors.h"

namespace qorvel::db {

// A Firebird failure: the client's text, with its SQLSTATE and SQL code.
class FbError : public RuntimeError {
 public:
  FbError(const std::string& message, std::string sqlstate, long sqlcode, long gds_code)
      : RuntimeError(message), sqlstate_(std::move(sqlstate)), sqlcode_(sqlcode), gds_code_(gds_code) {}
  const std::string& sqlstate() const { return sqlstate_; }
  long sqlcode() const { return sqlcode_; }
  long gds_code() const { return gds_code_; }

 private:
  std::string sqlstate_;
  long sqlcode_;
  long gds_code_;
};

inline bool fb_failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

// Throws FbError built from the status vector.
[[noreturn]] void throw_fb_error(const FbApi& api, const ISC_STATUS* status);

// Checks a status vector after a call.
inline void fb_check(const FbApi& api, const ISC_STATUS* status) {
  if (fb_failed(status)) throw_fb_error(api, status);
}

struct FbSession {
  explicit FbSession(const FbApi& a) : api(a) {}
  FbSession(const FbSession&) = delete;
  FbSession& operator=(const FbSession&) = delete;
  ~FbSession();

  const FbApi& api;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;

  // The open transaction, started on first use after a commit or rollback.
  isc_tr_handle* transaction();
  void commit();
  void rollback();
  // Rolls back what is open and detaches; never throws.
  void close() noexcept;

  ISC_QUAD write_blob(const std::string& bytes);
  std::string read_blob(const ISC_QUAD& id);

 private:
  std::vector<char> segment_;  // read buffer, allocated once per attachment
};

// Keeps SIGINT and SIGTERM as they were: the client installs its own handlers
// on the first attach, which would stop a default SIGTERM from ending us.
class SignalKeeper {
 public:
  SignalKeeper();
  ~SignalKeeper();
  SignalKeeper(const SignalKeeper&) = delete;
  SignalKeeper& operator=(const SignalKeeper&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Held around every attach, create and detach of this process: one at a time
// (fb_attach_mutex), the program's signal handlers kept, and the C locale for
// the calling thread. The client upper-cases with the C library's toupper, and
// in a Turkish locale 'i' has no one-byte upper case: it reads firebird.conf,
// plugins.conf and databases.conf at the first attach (not at load), where
// "$(dir_plugins)" stops being a name it knows, and it names expression columns
// while preparing ("MULTiPLY"), so statements run under the same locale
// (platform::CLocaleScope). Only the calling thread's locale changes, and only
// during the call: the program's own texts keep the user's locale.
class FbAttachScope {
 public:
  FbAttachScope() : one_at_a_time_(fb_attach_mutex()) {}
  FbAttachScope(const FbAttachScope&) = delete;
  FbAttachScope& operator=(const FbAttachScope&) = delete;

 private:
  std::lock_guard<std::mutex> one_at_a_time_;
  SignalKeeper signals_;
  platform::CLocaleScope c_locale_;
};

}  // namespace qorvel::db
