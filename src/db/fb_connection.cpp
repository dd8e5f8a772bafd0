/*
 * Runs SQL through the Firebird client's C API. open_firebird builds a parameter block, attaches,
 * and wraps the session in an FbConnection, which finds or prepares an FbStatement by its SQL
 * text. A statement describes its columns and parameters once; each execute then binds values,
 * runs in the session's transaction and copies the whole result out before returning. Connection
 * and statements share the FbSession, and the kept statements must go before it closes, because a
 * handle can only be dropped while the attachment lives.
 */
#include "db/fb_connection.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/fb_loader.h"
#include "db/fb_session.h"
#include "db/fb_values.h"
#include "db/sql_script.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

constexpr unsigned short kDialect = 3;
// isc_dsql_fetch returns this at the end of the cursor; any other non-zero result is an error.
constexpr long kNoMoreRows = 100;

// An XSQLDA with room for n variables.
class Sqlda {
 public:
  explicit Sqlda(short n) { resize(n); }
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(buf_.data()); }
  short count() { return get()->sqld; }
  void resize(short n) {
    // Rounds up to whole max_align_t units, so that the structure is aligned. With a unit of 32
    // bytes, 100 bytes become (100 + 31) / 32 = 4 units.
    size_t words = (XSQLDA_LENGTH(n) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    // Zeroes everything, so an earlier description is lost and the caller must describe again.
    buf_.assign(words, std::max_align_t{});
    get()->version = SQLDA_VERSION1;
    get()->sqln = n;
  }

 private:
  std::vector<std::max_align_t> buf_;
};

// The engine gives the length apart from the text, so no terminator is relied on. It is held to
// 0..32, the size of the name fields in XSQLVAR.
std::string name_of(const char* text, short len) {
  return std::string(text, static_cast<size_t>(std::max<short>(0, std::min<short>(len, 32))));
}

// The statement handle, dropped on every path while the attachment lives.
struct StmtHandle {
  std::shared_ptr<FbSession> session;
  isc_stmt_handle handle = 0;
  ~StmtHandle() {
    // Once the attachment is closed the handle went with it, and must not be passed to the client
    // again.
    if (!handle || !session->db) return;
    ISC_STATUS_ARRAY st;
    session->api.isc_dsql_free_statement(st, &handle, DSQL_drop);
  }
};

// Closes an open cursor on every path.
struct CursorCloser {
  StmtHandle& stmt;
  ~CursorCloser() {
    ISC_STATUS_ARRAY st;
    // DSQL_close ends only the cursor; the prepared statement stays and can be executed again.
    if (stmt.session->db) stmt.session->api.isc_dsql_free_statement(st, &stmt.handle, DSQL_close);
  }
};

class FbStatement : public Statement {
 public:
  FbStatement(std::shared_ptr<FbSession> session, const std::string& sql);
  ResultSet execute(const Params& params) override;
  // Reads and row changes; not definitions, transaction control and the like.
  bool reusable() const {
    switch (type_) {
      case isc_info_sql_stmt_select:
      case isc_info_sql_stmt_select_for_upd:
      case isc_info_sql_stmt_insert:
      case isc_info_sql_stmt_update:
      case isc_info_sql_stmt_delete:
      case isc_info_sql_stmt_exec_procedure: return true;
      default: return false;
    }
  }

 private:
  void describe(const std::string& sql);
  void allocate_outputs();
  XSQLDA* bind(const Params& params);
  Row read_row();
  int64_t affected_rows();
  int info_int(char item);

  // Declared first, so it is destroyed last. It is also complete before the constructor body runs,
  // so a failing describe still drops the handle.
  StmtHandle stmt_;
  const FbApi& api_;
  Sqlda out_{16};
  Sqlda in_{8};
  // The input variables as the engine described them, kept apart from in_, whose entries are
  // handed to bind_fb_param at each execution.
  std::vector<XSQLVAR> described_in_;
  std::vector<FbParamSlot> slots_;
  // The memory that the sqldata and sqlind pointers in out_ refer to. Neither vector may be
  // resized after allocate_outputs, or those pointers would dangle.
  std::vector<std::vector<std::max_align_t>> out_bufs_;
  std::vector<short> out_inds_;
  std::vector<std::string> columns_;
  int type_ = 0;
};

FbStatement::FbStatement(std::shared_ptr<FbSession> session, const std::string& sql)
    : stmt_{std::move(session)}, api_(stmt_.session->api) {
  if (!stmt_.session->db) throw RuntimeError("Firebird bağlantısı kapalı.");
  const platform::CLocaleScope c_locale;  // see FbAttachScope
  describe(sql);
  allocate_outputs();
}

// Allocates, prepares and describes in that order, since each step needs the handle left by the
// one before.
void FbStatement::describe(const std::string& sql) {
  FbSession& s = *stmt_.session;
  ISC_STATUS_ARRAY st;
  api_.isc_dsql_allocate_statement(st, &s.db, &stmt_.handle);
  fb_check(api_, st);
  api_.isc_dsql_prepare(st, s.transaction(), &stmt_.handle, 0, sql.c_str(), kDialect, out_.get());
  fb_check(api_, st);
  // sqld is the number of columns found, sqln the room given. A select of 20 columns does not fit
  // the first 16, so the area grows to 20 and is described a second time.
  if (out_.count() > out_.get()->sqln) {
    out_.resize(out_.count());
    api_.isc_dsql_describe(st, &stmt_.handle, 1, out_.get());
    fb_check(api_, st);
  }
  api_.isc_dsql_describe_bind(st, &stmt_.handle, 1, in_.get());
  fb_check(api_, st);
  if (in_.count() > in_.get()->sqln) {
    in_.resize(in_.count());
    api_.isc_dsql_describe_bind(st, &stmt_.handle, 1, in_.get());
    fb_check(api_, st);
  }
  // Copied before any bind, while the entries still hold what the engine reported.
  described_in_.assign(in_.get()->sqlvar, in_.get()->sqlvar + in_.count());
  slots_.resize(described_in_.size());
  type_ = info_int(isc_info_sql_stmt_type);
}

void FbStatement::allocate_outputs() {
  short n = out_.count();
  out_bufs_.resize(static_cast<size_t>(n));
  out_inds_.assign(static_cast<size_t>(n), 0);
  for (short i = 0; i < n; ++i) {
    XSQLVAR& var = out_.get()->sqlvar[i];
    // A VARCHAR value starts with a two-byte length that sqllen does not count: with sqllen 40 the
    // buffer needs 42 bytes.
    size_t bytes = static_cast<size_t>(var.sqllen) + 2;
    out_bufs_[static_cast<size_t>(i)].assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
                                             std::max_align_t{});
    var.sqldata = reinterpret_cast<char*>(out_bufs_[static_cast<size_t>(i)].data());
    var.sqlind = &out_inds_[static_cast<size_t>(i)];
    columns_.push_back(name_of(var.aliasname, var.aliasname_length));
  }
}

// Reads one number from the statement's info. The reply is the item byte, a two-byte length, then
// the value. A reply that starts with another item gives 0, and a type_ of 0 is treated as neither
// a query nor reusable.
int FbStatement::info_int(char item) {
  char reply[32] = {};
  ISC_STATUS_ARRAY st;
  api_.isc_dsql_sql_info(st, &stmt_.handle, 1, &item, sizeof reply, reply);
  fb_check(api_, st);
  if (reply[0] != item) return 0;
  short len = static_cast<short>(api_.isc_vax_integer(reply + 1, 2));
  return static_cast<int>(api_.isc_vax_integer(reply + 3, len));
}

// Row count of the last execution, or -1 when the statement's kind has none.
int64_t FbStatement::affected_rows() {
  char item = isc_info_sql_records;
  char reply[64] = {};
  ISC_STATUS_ARRAY st;
  api_.isc_dsql_sql_info(st, &stmt_.handle, 1, &item, sizeof reply, reply);
  fb_check(api_, st);
  if (reply[0] != isc_info_sql_records) return -1;
  int64_t inserted = 0, updated = 0, deleted = 0;
  // Skips the outer item byte and length, then walks entries of tag, two-byte length and value. An
  // entry with a four-byte value moves p by 3 + 4 = 7. The bound keeps the tag and length inside
  // the reply.
  for (const char* p = reply + 3; p < reply + sizeof reply - 3 && *p != isc_info_end;) {
    char tag = *p;
    short len = static_cast<short>(api_.isc_vax_integer(p + 1, 2));
    int64_t value = api_.isc_vax_integer(p + 3, len);
    if (tag == isc_info_req_insert_count) inserted = value;
    if (tag == isc_info_req_update_count) updated = value;
    if (tag == isc_info_req_delete_count) deleted = value;
    p += 3 + len;
  }
  // The select count also grows on UPDATE and DELETE, so take the statement's own kind.
  switch (type_) {
    case isc_info_sql_stmt_insert: return inserted;
    case isc_info_sql_stmt_update: return updated;
    case isc_info_sql_stmt_delete: return deleted;
    // Firebird also reports INSERT, UPDATE and DELETE with RETURNING as this kind, so the counts
    // are added up: one inserted row gives 1 + 0 + 0 = 1.
    case isc_info_sql_stmt_exec_procedure: return inserted + updated + deleted;
    default: return -1;
  }
}

// The count must match exactly, since the loop indexes the description by parameter. A statement
// without parameters gets a null area.
XSQLDA* FbStatement::bind(const Params& params) {
  if (params.size() != described_in_.size())
    throw RuntimeError("Firebird: parametre sayısı uyuşmuyor (beklenen " + std::to_string(described_in_.size()) +
                       ", verilen " + std::to_string(params.size()) + ").");
  if (params.empty()) return nullptr;
  for (size_t i = 0; i < params.size(); ++i)
    bind_fb_param(*stmt_.session, described_in_[i], params[i], in_.get()->sqlvar[i], slots_[i]);
  return in_.get();
}

Row FbStatement::read_row() {
  Row row;
  row.reserve(static_cast<size_t>(out_.count()));
  for (short i = 0; i < out_.count(); ++i) row.push_back(read_fb_column(*stmt_.session, out_.get()->sqlvar[i]));
  return row;
}

// Queries go through a cursor; all else runs once and reports its affected rows. The attachment is
// checked again here, because a lent statement can outlive the connection's close.
ResultSet FbStatement::execute(const Params& params) {
  FbSession& s = *stmt_.session;
  if (!s.db) throw RuntimeError("Firebird bağlantısı kapalı.");
  const platform::CLocaleScope c_locale;  // see FbAttachScope
  XSQLDA* in = bind(params);
  ResultSet rs;
  rs.columns = columns_;
  ISC_STATUS_ARRAY st;
  bool query = type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
  if (query) {
    api_.isc_dsql_execute(st, s.transaction(), &stmt_.handle, 1, in);
    fb_check(api_, st);
    // Made only after the execute succeeded, when there is a cursor to close. It also covers a
    // fetch or a column read that throws.
    CursorCloser closer{stmt_};
    for (;;) {
      ISC_STATUS rc = api_.isc_dsql_fetch(st, &stmt_.handle, 1, out_.get());
      if (rc == kNoMoreRows) break;
      if (rc != 0) throw_fb_error(api_, st);
      // The next fetch overwrites the same output buffers, so the row is copied out first.
      rs.rows.push_back(read_row());
    }
    return rs;
  }
  if (out_.count() > 0) {
    // A statement with outputs that is not a select, such as INSERT ... RETURNING, hands its
    // single row back with the execution, with no cursor to fetch from.
    api_.isc_dsql_execute2(st, s.transaction(), &stmt_.handle, 1, in, out_.get());
    fb_check(api_, st);
    rs.rows.push_back(read_row());
  } else {
    api_.isc_dsql_execute(st, s.transaction(), &stmt_.handle, 1, in);
    fb_check(api_, st);
  }
  rs.affected = affected_rows();
  return rs;
}

// A kept statement handed out to one caller; the connection keeps it for the next.
class LentStatement final : public Statement {
 public:
  explicit LentStatement(std::shared_ptr<FbStatement> stmt) : stmt_(std::move(stmt)) {}
  ResultSet execute(const Params& params) override { return stmt_->execute(params); }

 private:
  std::shared_ptr<FbStatement> stmt_;
};

// Keeps prepared statements by SQL text over one shared session.
class FbConnection : public Connection {
 public:
  explicit FbConnection(std::shared_ptr<FbSession> session) : session_(std::move(session)) {}
  ~FbConnection() override {
    // Drops the handles while the attachment still lives; after the close their destructors would
    // leave them alone.
    kept_.clear();
    session_->close();
  }
  // Statements asked again on this attachment (lookups per product, inserts
  // per row, the same steps for each record of a run) reuse their
  // preparation: preparing costs more than a short read or an insert. Every
  // execution reads its result whole, so two callers of one statement never
  // overlap. Kept across commits; a rollback ends a piece of work (a read
  // between clicks, a step that failed) and lets them go, so that an
  // attachment kept idle holds no table's metadata.
  std::unique_ptr<Statement> prepare(const std::string& sql) override {
    return std::make_unique<LentStatement>(statement(sql));
  }
  ResultSet execute(const std::string& sql, const Params& params) override {
    return statement(sql)->execute(params);
  }
  void commit() override { session_->commit(); }
  void rollback() override {
    kept_.clear();
    session_->rollback();
  }
  void close() override {
    kept_.clear();
    session_->close();
  }

 private:
  // When full, nothing is evicted: a further text is prepared for its caller and dropped after
  // use.
  static constexpr size_t kKeptStatements = 128;

  // The text is compared exactly, so one that differs by a space is prepared separately. Callers
  // asking for the same text share one FbStatement.
  std::shared_ptr<FbStatement> statement(const std::string& sql) {
    if (auto it = kept_.find(sql); it != kept_.end()) return it->second;
    auto stmt = std::make_shared<FbStatement>(session_, sql);
    if (stmt->reusable() && kept_.size() < kKeptStatements) kept_.emplace(sql, stmt);
    return stmt;
  }

  std::shared_ptr<FbSession> session_;
  std::map<std::string, std::shared_ptr<FbStatement>> kept_;
};

// Appends tag, length and bytes: "SYSDBA" becomes the tag, 6 and six characters. The length has
// one byte, hence the limit of 255.
void add_dpb_text(std::string& dpb, char tag, const std::string& value) {
  if (value.size() > 255) throw RuntimeError("Firebird bağlantı bilgisi çok uzun.");
  dpb += tag;
  dpb += static_cast<char>(value.size());
  dpb += value;
}

// Four bytes, lowest first: 300 is written as 2C 01 00 00.
void add_dpb_int(std::string& dpb, char tag, int value) {
  dpb += tag;
  dpb += static_cast<char>(4);
  for (int i = 0; i < 4; ++i) dpb += static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
}

// Texts the engine gives when another process keeps the database file open.
bool held_by_another_program(std::string_view engine_text) {
  for (std::string_view sign : {"\"lock\" operation", "Database already opened with engine instance",
                                "being used by another process"})
    if (engine_text.find(sign) != std::string_view::npos) return true;
  return false;
}

// A failed attach; a file held by another program says so before the engine's text.
[[noreturn]] void throw_attach_error(const FbApi& api, const ISC_STATUS* status, const std::string& database) {
  // Throws and catches at once, so that throw_fb_error decodes the status and the new error can
  // carry the same codes.
  try {
    throw_fb_error(api, status);
  } catch (const FbError& e) {
    if (!held_by_another_program(e.what())) throw;
    throw FbError("Veritabanı dosyası başka bir program tarafından açık: " + database + "\n" + e.what(), e.sqlstate(),
                  e.sqlcode(), e.gds_code());
  }
}

// Doubles the quotes inside, so O'Neil becomes 'O''Neil' and does not end the literal early.
std::string quoted_literal(const std::string& text) { return "'" + util::replace_all(text, "'", "''") + "'"; }

}  // namespace

std::unique_ptr<Connection> open_firebird(const FbConnectParams& params) {
  const FbApi& api = fb_api();
  // The block must begin with its version byte; the entries follow in the form the two helpers
  // write.
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  add_dpb_text(dpb, isc_dpb_user_name, params.user);
  add_dpb_text(dpb, isc_dpb_password, params.password);
  add_dpb_text(dpb, isc_dpb_lc_ctype, params.charset.empty() ? "UTF8" : params.charset);
  // Zero or a negative timeout falls back to 5 seconds.
  add_dpb_int(dpb, isc_dpb_connect_timeout, params.connect_timeout_seconds > 0 ? params.connect_timeout_seconds : 5);
  if (params.forced_writes) add_dpb_int(dpb, isc_dpb_force_write, *params.forced_writes ? 1 : 0);
  auto session = std::make_shared<FbSession>(api);
  ISC_STATUS_ARRAY st;
  {
    // The scope ends with the attach call, so the process-wide lock is not held while an error is
    // built.
    const FbAttachScope attaching;
    api.isc_attach_database(st, 0, params.database.c_str(), &session->db, static_cast<short>(dpb.size()), dpb.data());
  }
  if (fb_failed(st)) throw_attach_error(api, st, params.database);
  return std::make_unique<FbConnection>(std::move(session));
}

void create_firebird_database(const FbConnectParams& params, std::string_view schema_script) {
  const FbApi& api = fb_api();
  // CREATE DATABASE takes no bound parameters, so the values are written in as quoted literals.
  std::string sql = "CREATE DATABASE " + quoted_literal(params.database) + " USER " + quoted_literal(params.user) +
                    " PASSWORD " + quoted_literal(params.password) + " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";
  FbSession session(api);
  ISC_STATUS_ARRAY st;
  {
    const FbAttachScope attaching;
    api.isc_dsql_execute_immediate(st, &session.db, &session.tr, 0, sql.c_str(), kDialect, nullptr);
  }
  fb_check(api, st);
  // The creating attachment is let go first; the script then runs on an ordinary connection made
  // with params.
  session.close();
  if (schema_script.empty()) return;
  auto conn = open_firebird(params);
  run_sql_script(*conn, schema_script);
}

}  // namespace qorvel::db
