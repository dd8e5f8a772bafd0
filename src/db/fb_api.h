#pragma once
// The legacy ISC C API of the Firebird client, resolved at run time. Types come
// from ibase.h through decltype, so nothing links against fbclient.
#include <ibase.h>

#include <mutex>

namespace qorvel::db {

#define QORVEL_FB_FUNCS(X)                                                                              \
  X(isc_attach_database) X(isc_detach_database) X(isc_start_transaction) X(isc_commit_transaction)     \
  X(isc_rollback_transaction) X(isc_dsql_allocate_statement) X(isc_dsql_prepare) X(isc_dsql_describe)  \
  X(isc_dsql_describe_bind) X(isc_dsql_execute) X(isc_dsql_execute2) X(isc_dsql_fetch)                 \
  X(isc_dsql_free_statement) X(isc_dsql_sql_info) X(isc_dsql_execute_immediate) X(isc_create_blob2)    \
  X(isc_open_blob2) X(isc_put_segment) X(isc_get_segment) X(isc_close_blob) X(isc_cancel_blob)         \
  X(fb_interpret) X(fb_sqlstate) X(isc_sqlcode) X(isc_vax_integer)

struct FbApi {
#define QORVEL_FB_DECL(n) decltype(&::n) n = nullptr;
  QORVEL_FB_FUNCS(QORVEL_FB_DECL)
#undef QORVEL_FB_DECL
};

// The loaded client's functions; loads the library first (ensure_fb_client).
const FbApi& fb_api();

// Held (through FbAttachScope) around every attach, create and detach of this
// process: a thread that attached to a file while another attached or let go
// of it waited a whole second in the engine.
std::mutex& fb_attach_mutex();

}  // namespace qorvel::db
