#pragma once
// Counts, for a benchmark's report, the statements the Firebird client
// prepares and the file syncs the process asks for. Include in one source
// file of a benchmark only: it stands in for the C library's fsync and
// fdatasync and passes each call on.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "db/fb_api.h"

namespace qorvel::bench {

struct CallCounts {
  int64_t prepares = 0;
  int64_t syncs = 0;
};

namespace detail {
inline std::atomic<int64_t> prepares{0}, syncs{0};
inline decltype(&::isc_dsql_prepare) real_prepare = nullptr;

inline ISC_STATUS counted_prepare(ISC_STATUS* st, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short len,
                                  const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* out) {
  ++prepares;
  return real_prepare(st, tr, stmt, len, sql, dialect, out);
}
}  // namespace detail

// Routes the client's prepare through the counter; call once, before any statement.
inline void count_prepares() {
  auto& api = const_cast<db::FbApi&>(db::fb_api());  // the loaded table itself is not const
  if (api.isc_dsql_prepare == detail::counted_prepare) return;
  detail::real_prepare = api.isc_dsql_prepare;
  api.isc_dsql_prepare = detail::counted_prepare;
}

inline CallCounts call_counts() { return {detail::prepares.load(), detail::syncs.load()}; }

inline CallCounts operator-(const CallCounts& a, const CallCounts& b) {
  return {a.prepares - b.prepares, a.syncs - b.syncs};
}

}  // namespace qorvel::bench

extern "C" {
int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  ++qorvel::bench::detail::syncs;
  return real(fd);
}
int fdatasync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  ++qorvel::bench::detail::syncs;
  return real(fd);
}
}
