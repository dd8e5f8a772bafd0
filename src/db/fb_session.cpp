/*
 * Keeps the current transaction of one Firebird attachment, moves blobs through it and turns
 * failed status vectors into FbError. The blob calls get their transaction from transaction(),
 * which starts one when the handle is zero, so they join whatever is open until commit() or
 * rollback() zeroes it again. Calls that may fail fill a status vector that fb_check reads next;
 * the clean-up paths ignore theirs because they must not throw. The signal part saves two handlers
 * and puts them back at the end of a scope.
 */
#include "db/fb_session.h"

#include <signal.h>

#include <optional>

#include "db/engine_errors.h"

namespace qorvel::db {

namespace {

// A segment's length is passed as an unsigned short, so this is the most one call can move.
constexpr unsigned short kMaxSegment = 65535;

// Opened blob, cancelled or closed on every path.
class BlobHandle {
 public:
  explicit BlobHandle(const FbApi& api) : api_(api) {}
  ~BlobHandle() {
    if (!handle_) return;
    ISC_STATUS_ARRAY st;
    // A blob still being written is cancelled, so an error halfway leaves no partial blob behind;
    // one that was read is only closed.
    if (writing_) api_.isc_cancel_blob(st, &handle_);
    else api_.isc_close_blob(st, &handle_);
  }
  BlobHandle(const BlobHandle&) = delete;
  BlobHandle& operator=(const BlobHandle&) = delete;
  isc_blob_handle* get() { return &handle_; }
  void set_writing() { writing_ = true; }
  // Closes with a check, which the destructor cannot do. The zeroed handle then keeps the
  // destructor from touching the blob again.
  void close() {
    ISC_STATUS_ARRAY st;
    api_.isc_close_blob(st, &handle_);
    fb_check(api_, st);
    handle_ = 0;
  }

 private:
  const FbApi& api_;
  isc_blob_handle handle_ = 0;
  bool writing_ = false;
};

}  // namespace

void throw_fb_error(const FbApi& api, const ISC_STATUS* status) {
  std::vector<std::string> lines;
  // fb_interpret moves the cursor on by one message per call, so status itself stays at the start
  // for the SQLSTATE and SQL code lookups below.
  const ISC_STATUS* cursor = status;
  char buf[1024];
  while (api.fb_interpret(buf, sizeof buf, &cursor) > 0) lines.emplace_back(buf);
  char state[FB_SQLSTATE_SIZE] = {};
  api.fb_sqlstate(state, status);
  long sqlcode = api.isc_sqlcode(status);
  std::string message;
  for (const std::string& line : lines) message += (message.empty() ? "" : "\n") + line;
  if (state[0]) message += (message.empty() ? "" : " ") + std::string("(SQLSTATE ") + state + ")";
  // The engine speaks English: a Turkish first line says what failed.
  if (message.empty()) {
    message = "Firebird veritabanı hatası.";
  } else {
    const std::optional<EngineCause> known = engine_error_cause(message);
    message = (known ? known->headline : std::string("Firebird veritabanı hatası:")) + "\n" + message;
  }
  throw FbError(message, state, sqlcode, static_cast<long>(status[1]));
}

FbSession::~FbSession() { close(); }

isc_tr_handle* FbSession::transaction() {
  if (!tr) {
    // The last three bytes are the timeout tag, its value's length and the value: a lock conflict
    // waits at most 5 seconds.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write,   isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait,     isc_tpb_lock_timeout, 1, 5};
    ISC_STATUS_ARRAY st;
    api.isc_start_transaction(st, &tr, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb);
    fb_check(api, st);
  }
  return &tr;
}

void FbSession::commit() {
  if (!tr) return;
  const platform::CLocaleScope c_locale;  // see FbAttachScope
  ISC_STATUS_ARRAY st;
  api.isc_commit_transaction(st, &tr);
  // On failure this throws before tr is cleared, so the caller can still roll the transaction
  // back.
  fb_check(api, st);
  tr = 0;
}

void FbSession::rollback() {
  if (!tr) return;
  const platform::CLocaleScope c_locale;  // see FbAttachScope
  ISC_STATUS_ARRAY st;
  api.isc_rollback_transaction(st, &tr);
  tr = 0;  // a failed rollback leaves nothing the caller could finish
  fb_check(api, st);
}

// The rollback comes first because a database with an open transaction cannot be detached. Zeroed
// handles make a second call harmless, as when the destructor follows an explicit close().
void FbSession::close() noexcept {
  const platform::CLocaleScope c_locale;  // see FbAttachScope
  ISC_STATUS_ARRAY st;
  if (tr) api.isc_rollback_transaction(st, &tr);
  tr = 0;
  if (db) {
    const FbAttachScope detaching;
    api.isc_detach_database(st, &db);
  }
  db = 0;
}

ISC_QUAD FbSession::write_blob(const std::string& bytes) {
  ISC_QUAD id{};
  BlobHandle blob(api);
  blob.set_writing();
  ISC_STATUS_ARRAY st;
  api.isc_create_blob2(st, &db, transaction(), blob.get(), &id, 0, nullptr);
  fb_check(api, st);
  // 70000 bytes go out as segments of 65535 and 4465; an empty string writes no segment and gives
  // an empty blob.
  for (size_t pos = 0; pos < bytes.size(); pos += kMaxSegment) {
    size_t n = std::min<size_t>(kMaxSegment, bytes.size() - pos);
    api.isc_put_segment(st, blob.get(), static_cast<unsigned short>(n), bytes.data() + pos);
    fb_check(api, st);
  }
  blob.close();
  return id;
}

std::string FbSession::read_blob(const ISC_QUAD& id) {
  ISC_QUAD copy = id;
  BlobHandle blob(api);
  ISC_STATUS_ARRAY st;
  api.isc_open_blob2(st, &db, transaction(), blob.get(), &copy, 0, nullptr);
  fb_check(api, st);
  std::string out;
  segment_.resize(kMaxSegment);
  for (;;) {
    unsigned short got = 0;
    ISC_STATUS rc = api.isc_get_segment(st, blob.get(), &got, kMaxSegment, segment_.data());
    if (rc == isc_segstr_eof) break;
    // isc_segment only says that the segment is longer than the buffer: the bytes received count,
    // and the next call brings the rest.
    if (rc != 0 && rc != isc_segment) throw_fb_error(api, st);
    out.append(segment_.data(), got);
  }
  blob.close();
  return out;
}

struct SignalKeeper::Saved {
  struct sigaction int_action {};
  struct sigaction term_action {};
};

SignalKeeper::SignalKeeper() : saved_(std::make_unique<Saved>()) {
  sigaction(SIGINT, nullptr, &saved_->int_action);
  sigaction(SIGTERM, nullptr, &saved_->term_action);
}

// In FbAttachScope this runs before the mutex is released, so no other attach can come between
// saving and restoring.
SignalKeeper::~SignalKeeper() {
  sigaction(SIGINT, &saved_->int_action, nullptr);
  sigaction(SIGTERM, &saved_->term_action, nullptr);
}

}  // namespace qorvel::db
